# ext_palmapper's late faults for the self-test's fault rounds
# (octave/selftest_tests.cmake): the 32nd pixel of the first plane, the first
# past a block of 1024, and the first byte of images past 97-by-103; then one
# fault for each kind of lookup of the AVX2 variant, past its first 32
# pixels.
selftest_fault(ext_palmapper 1 32)
selftest_fault(ext_palmapper 2 1025)
selftest_fault(ext_palmapper 3 29974)
selftest_fault(ext_palmapper 4 33 AVX2_PATH 1)
selftest_fault(ext_palmapper 5 33 AVX2_PATH 2)
selftest_fault(ext_palmapper 6 33 AVX2_PATH 3)
