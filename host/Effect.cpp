// The base behaviour of every effect slot: nothing, result 0.
#include "DemoGL.h"

CEffect::CEffect() = default;
CEffect::~CEffect() = default;

// None of these bodies reads its arguments, which is why they are unnamed: a null pointer or an
// odd number passed to one of these slots has no effect here.
int CEffect::Init(int, int) { return 0; }
int CEffect::ReceiveParam(const char*) { return 0; }
int CEffect::Prepare() { return 0; }
int CEffect::End() { return 0; }
int CEffect::MessageHandler(SWindowHandle*, unsigned int, unsigned int, long) { return 0; }
int CEffect::ReceiveInt(const char*, int, long) { return 0; }
int CEffect::ReceiveFloat(const char*, float, long) { return 0; }
int CEffect::ReceiveString(const char*, const char*, long) { return 0; }
int CEffect::RenderFrameEx(long, long) { return 0; }
