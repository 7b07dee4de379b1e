%CONSTRAINED_PRODUCT  stub.
error("Tintora:constrained_product:notCompiled", "stub");
