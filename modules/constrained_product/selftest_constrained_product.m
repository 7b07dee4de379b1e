% constrained_product's part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file.
function problems = selftest_constrained_product()
problems = {};
% A = [2 1; 1 3] given by its lower half, B = e1 (R = 1), x = (1, 1):
% P*x = (0, 1), A*P*x = (1, 3), and P of that is (0, 3).
W = sparse([2 0; 1 3]);
B = sparse([1; 0]);
problems = expect(problems, 'A = [2 1; 1 3], B = e1', constrained_product([1; 1], W, B, sparse(1)), [0; 3]);
% No constraints (k = 0): P = I and y = A*x, summed in halfstored_product's
% fixed order (see there), which decides the last bit of y(1) and y(3).
t = 2^-53;
W3 = sparse([1 0 0; t 0 0; t t 1]);
problems = expect(problems, 'k = 0, fixed order of additions', ...
                  constrained_product([1; 1; 1], W3, sparse(3, 0), sparse(0, 0)), [1; 2^-52; 1 + 2^-52]);
% Every column of R must end with its diagonal entry: an R without entries is refused.
problems = expect_error(problems, 'R without its diagonal', @() constrained_product([1; 1], W, B, sparse(1, 1)), ...
                        'Tintora:constrained_product:missingDiagonal', '');
end
