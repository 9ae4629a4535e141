// brimsel_manpage OUT VERSION: writes the manual page brimselzaplex(6) to OUT from the tables
// --help is made of (options, keys, environment), so that neither can leave a line out.
#include "Options.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, and no line may begin
// with a control character ('.' or '\'').
std::string Roff(const std::string& text) {
    std::string out;
    // True at the start because a caller may put the text at the beginning of an output line, as
    // main does with each Paragraph.
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) {
            // A zero-width character, so the line no longer begins with the control character:
            // ".5" becomes "\&.5" and prints as ".5".
            out += "\\&";
        }
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        // Set from the source character, not from what was written for it, so only a real newline
        // makes the next character a line's first.
        lineStart = c == '\n';
    }
    return out;
}

// --help's lines for a row are one paragraph in the manual page: the renderer fills it.
std::string Paragraph(const char* help) {
    // Newlines become spaces before escaping, so the result is a single output line and only its
    // first character can need the line-start guard.
    std::string text(help);
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return Roff(text);
}

// Builds the one-line tag, names in bold and arguments in italics. Name "--x", argument "FILE" and
// alias "-x" give "--x FILE, -x FILE" once rendered.
std::string OptionTag(const SOptionRow& row) {
    std::string tag = "\\fB" + Roff(row.name) + "\\fR";
    // A Count row shows its value as optional, "[=N]", whatever its argument field holds, and its
    // alias is then listed without a value.
    if (row.value == EOptionValue::Count) {
        tag += "[\\fB=\\fR\\fIN\\fR]";
    } else if (row.argument != nullptr) {
        tag += " \\fI" + Roff(row.argument) + "\\fR";
    }
    if (row.alias != nullptr) {
        tag += ", \\fB" + Roff(row.alias) + "\\fR";
        if (row.argument != nullptr && row.value != EOptionValue::Count) {
            tag += " \\fI" + Roff(row.argument) + "\\fR";
        }
    }
    return tag;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brimsel_manpage OUT VERSION\n");
        return 2;
    }
    // A failed open is not reported here: the stream stays in its failed state, the writes below
    // do nothing, and the test after close catches it.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << ".TH BRIMSELZAPLEX 6 \"\" \"brimselzaplex " << argv[2] << "\" \"Games\"\n"
        << ".SH NAME\n"
        << "brimselzaplex \\- a real\\-time demo: an audio\\-visual show to watch\n"
        << ".SH SYNOPSIS\n"
        << ".B brimselzaplex\n"
        << "[\\fIoptions\\fR]\n"
        << ".SH DESCRIPTION\n"
        << "\\fBbrimselzaplex\\fR plays a show of about three minutes, twenty effects drawn\n"
        << "with OpenGL to a timeline script and its music. Without options it plays in a\n"
        << "window; it can also render offscreen without any display, write screenshots, every\n"
        << "frame, or a video encoded with \\fBffmpeg\\fR(1).\n"
        << ".SH OPTIONS\n";
    // .TP takes the next line as the tag and what follows as its indented body, so the tag has to
    // stay on one line of its own.
    for (const SOptionRow& row : OptionTable()) {
        out << ".TP\n" << OptionTag(row) << "\n" << Paragraph(row.help) << "\n";
    }
    // .PP ends the indentation left by the last .TP, so the note stands at the margin as a
    // paragraph of its own instead of joining the last option's text.
    out << ".PP\n" << Paragraph(OutputNamesNote()) << "\n";
    out << ".SH KEYS\nWhile the show plays in a window:\n";
    for (const SKeyRow& row : KeyTable()) {
        out << ".TP\n.B " << Roff(row.label) << "\n" << Paragraph(row.help) << "\n";
    }
    out << ".SH ENVIRONMENT\n";
    for (const SEnvironmentRow& row : EnvironmentTable()) {
        out << ".TP\n.B " << Roff(row.name) << "\n" << Paragraph(row.help) << "\n";
    }
    out << ".SH SOUND\n"
        << Paragraph(SoundNote()) << "\n"
        << ".SH FILES\n"
        << ".TP\n"
        << ".I /usr/share/games/brimselzaplex\n"
        << "the data folder of the installed program: the script \\fIbrimsel.zaplex\\fR, the\n"
        << "pictures in \\fItextures/\\fR and the music in \\fImusic/\\fR.\n"
        << ".SH EXIT STATUS\n"
        << "0 when the show played or the check passed; 1 when it could not play (a file that\n"
        << "does not load, no display); 2 for a command line or output name that is refused;\n"
        << "3 when \\fB\\-\\-join\\fR finds segments still to render.\n"
        << ".SH SEE ALSO\n"
        << "\\fBffmpeg\\fR(1), \\fBxvfb\\-run\\fR(1)\n";
    // Closing flushes what is still buffered, and a failure there, such as a full disk, sets the
    // stream's fail state. Testing before the close would miss it and return 0 for a page cut
    // short.
    out.close();
    if (!out) {
        std::fprintf(stderr, "brimsel_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
