// The emulated devices arrive here.
