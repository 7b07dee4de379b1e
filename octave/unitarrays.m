%UNITARRAYS  stub.
error("Tintora:unitarrays:notCompiled", "stub");
