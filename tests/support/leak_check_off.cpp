// The GL driver (llvmpipe) and SDL's D-Bus connection keep a few allocations until the process
// ends, with stacks that cannot be told apart from ours: leak checking is off for the window tests
// only. AddressSanitizer's other checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }
