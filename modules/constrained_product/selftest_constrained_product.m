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
% Larger calls, for every path of the projections, the solves and the
% product (see halfstored_product's part) against P*A*P*x formed by the
% host. B = Q*R with orthonormal Q (k columns of four entries 1/2 in rows
% apart) and R = 2*I + E, E holding entries only in rows 1 to 3 of columns
% 4 on (so R's columns hold 1 to 4 entries and E*E = 0): R'*R = B'*B exactly,
% and every value on the way is a multiple of a small power of two.
for call = [20000 9 500 1; 2^17 17 64 2]'
  problems = expect_projected(problems, lower_half(call(1), call(2), call(4)), call(3), call(4));
end
problems = expect_projected(problems, far_lower_half(2^20, 3), 16, 3);
problems = expect_projected(problems, lower_half(20000, 9, 4), 0, 4);
% Every column of R must end with its diagonal entry: an R without entries is refused.
problems = expect_error(problems, 'R without its diagonal', @() constrained_product([1; 1], W, B, sparse(1, 1)), ...
                        'Tintora:constrained_product:missingDiagonal', '');
end

% The constraint matrix B (n-by-k) and its triangular factor R described
% above.
function [B, R] = constraint_pair(n, k, seed)
Q = sparse(repmat((1:k)', 4, 1) + k * repelem((0:3)', k), repmat((1:k)', 4, 1), 0.5, n, k);
[row, col] = spread_entries(3, ones(k, 1), 3, seed);
keep = col >= 4;
R = sparse([row(keep); (1:k)'], [col(keep); (1:k)'], [small_values(nnz(keep), seed); 2 * ones(k, 1)], k, k);
B = Q * R;
end

% Problems so far, and one more unless constrained_product(x, W, B, R)
% gives P*A*P*x, A the matrix of which W is the lower half, for k columns
% of B.
function problems = expect_projected(problems, W, k, seed)
n = size(W, 1);
[B, R] = constraint_pair(n, k, seed);
x = pattern(n, 5, seed) - 2;
u = x - B * (R \ (R' \ (B' * x)));
q = mirror_times(W, u);
y = q - B * (R \ (R' \ (B' * q)));
problems = expect(problems, sprintf('order %d, %d entries, k = %d', n, nnz(W), size(B, 2)), ...
                  constrained_product(x, W, B, R), y);
end
