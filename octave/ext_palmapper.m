%EXT_PALMAPPER  stub.
error("Tintora:ext_palmapper:notCompiled", "stub");
