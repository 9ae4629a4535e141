/* Preloaded into the sanitizer test runs: dlclose leaves every library loaded. EGL and GLX
 * close the GL driver when a context goes; LeakSanitizer, which looks at the end of the
 * process, can then neither see the driver's globals (so what they point to looks leaked) nor
 * name the driver's frames (so no suppression can match them). */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
