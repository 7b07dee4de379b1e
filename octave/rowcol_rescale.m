%ROWCOL_RESCALE  stub.
error("Tintora:rowcol_rescale:notCompiled", "stub");
