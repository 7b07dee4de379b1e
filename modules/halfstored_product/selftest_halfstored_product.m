% halfstored_product's part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file.
function problems = selftest_halfstored_product()
problems = {};
% The help file's example: A = [2 1; 1 3] from its lower half, x = (1, 1).
problems = expect(problems, 'A = [2 1; 1 3]', halfstored_product([1; 1], sparse([2 0; 1 3])), [3; 4]);
% The order of the additions decides the last bit. y(i) starts from what the
% columns before i added (W(i,j)*x(j), j < i, in column order), then adds
% W(i,i)*x(i), then W(r,i)*x(r) for the entries below the diagonal in storage
% order. With t = 2^-53, rows 1 and 3 of A = [1 t t; t 0 t; t t 1] both sum
% 1, t and t: y(1) = (1 + t) + t = 1, each addition rounding to even, but
% y(3) = (t + t) + 1 = 1 + 2^-52.
t = 2^-53;
W = sparse([1 0 0; t 0 0; t t 1]);
problems = expect(problems, 'fixed order of additions', halfstored_product([1; 1; 1], W), [1; 2^-52; 1 + 2^-52]);
% Only the first n elements of x are read, whatever its shape.
problems = expect(problems, 'x longer than n', halfstored_product([1 1 1 99], W), [1; 2^-52; 1 + 2^-52]);
% Larger calls, for every path of the product, against A*x formed by the
% host from the mirrored lower half: columns of 0 to 9 entries (in pairs and
% an odd one, after a diagonal or none, with and without row i+1) over about
% 10^5 entries; a million entries and more, a few per column (their indices
% and values are fetched ahead); and order 2^20 with rows far from their
% columns (their rows are fetched ahead). x longer than n in the second.
for call = [20000 9 1; 2^17 17 2]'
  W = lower_half(call(1), call(2), call(3));
  x = pattern(call(1) + call(3) - 1, 5, call(3)) - 2;
  problems = expect(problems, sprintf('order %d, %d entries', call(1), nnz(W)), halfstored_product(x, W), ...
                    mirror_times(W, x(1:call(1))));
end
W = far_lower_half(2^20, 3);
x = pattern(2^20, 5, 3) - 2;
problems = expect(problems, sprintf('order 2^20, %d entries far from the diagonal', nnz(W)), ...
                  halfstored_product(x, W), mirror_times(W, x));
% The full matrix where its lower half belongs is refused when it is not sparse.
problems = expect_error(problems, 'full W', @() halfstored_product([1; 1], [2 1; 1 3]), ...
                        'Tintora:halfstored_product:invalidW', '');
problems = expect_error(problems, 'x too short', @() halfstored_product(1, sparse([2 0; 1 3])), ...
                        'Tintora:halfstored_product:shortX', '');
end
