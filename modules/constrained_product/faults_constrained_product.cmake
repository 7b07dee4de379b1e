# constrained_product's late faults for the self-test's fault rounds
# (octave/selftest_tests.cmake): the small calls' largest order is 3; orders
# above 20000 are the symmetric product's sweep with look-ahead, above 2^17
# the far rows'.
selftest_fault(constrained_product 1 4)
selftest_fault(constrained_product 2 20001)
selftest_fault(constrained_product 3 131073)
