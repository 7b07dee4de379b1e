# unitarrays's late faults for the self-test's fault rounds
# (octave/selftest_tests.cmake): the small calls' arrays hold 6 elements at
# most; only the uint8 column holds 2^17.
selftest_fault(unitarrays 1 7)
selftest_fault(unitarrays 2 131072)
