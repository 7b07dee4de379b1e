# rowcol_rescale's late faults for the self-test's fault rounds
# (octave/selftest_tests.cmake): above 140000 entries only streamed results,
# above 2^18 the largest; and one in a complex part.
selftest_fault(rowcol_rescale 1 4)
selftest_fault(rowcol_rescale 2 140001)
selftest_fault(rowcol_rescale 3 262145)
selftest_fault(rowcol_rescale 4 4 IMAGINARY)
