% rowcol_rescale's part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file.
function problems = selftest_rowcol_rescale()
problems = {};
S = sparse([1 0; 2 3]);
% The help file's example.
problems = expect(problems, 'diag([10 100])*S*diag([1 2])', rowcol_rescale(S, [10; 100], [1; 2]), ...
                  sparse([10 0; 200 600]));
% Each entry is (S(r,j)*D1(r))*D2(j), in that order: here 0.006000000000000001,
% where 0.1*(0.2*0.3) and (0.1*0.3)*0.2 give 0.006.
problems = expect(problems, 'fixed order of products', rowcol_rescale(sparse(0.1), 0.2, 0.3), ...
                  sparse((0.1 * 0.2) * 0.3));
% Complex S: both parts scaled by the same real factors; [] leaves a side alone.
problems = expect(problems, 'complex S', rowcol_rescale(sparse([1 + 2i; 0]), [], 0.5), sparse([0.5 + 1i; 0]));
% Larger calls, for every path of the scaling: rows, columns, both and
% neither, real and complex, columns of 0 to 7 entries; about 10^5 entries,
% and 2^18 and more (written with streaming stores where the processor has
% them). Values and factors are powers of two, so every product is exact and
% the host's diagonal products give the same bits.
for call = [1000 40000 1; 1000 80000 2]'
  [S, d1, d2] = rescale_inputs(call(1), call(2), call(3));
  for part = {real(S), S}
    problems = expect_rescaled(problems, part{1}, d1, d2);
  end
end
% The long-standing messages carry no identifier; a logical S carries one.
problems = expect_error(problems, 'three row factors for two rows', @() rowcol_rescale(S, [1; 2; 3], []), ...
                        '', 'Row multiplication dimension mismatch.');
problems = expect_error(problems, 'logical S', @() rowcol_rescale(S ~= 0, [], []), ...
                        'Tintora:rowcol_rescale:notDouble', 'Input argument #1 must be of type double');
end

% An m-by-n complex S with columns of 0 to 7 entries, and its two factors.
function [S, d1, d2] = rescale_inputs(m, n, seed)
[row, col] = spread_entries(m, pattern(n, m / 2, seed) + 1, 7, seed);
powers = @(count, seed) 2 .^ (pattern(count, 9, seed) - 4) .* sign(small_values(count, seed));
re = powers(numel(row), seed);
im = powers(numel(row), seed + 1) .* (pattern(numel(row), 3, seed) > 0);
S = sparse(row, col, complex(re, im), m, n);
d1 = powers(m, seed + 2);
d2 = powers(n, seed + 3)';
end

% Problems so far, and one more for each scaling of S that differs from
% the host's product with diagonal matrices.
function problems = expect_rescaled(problems, S, d1, d2)
[m, n] = size(S);
D1 = sparse(1:m, 1:m, d1, m, m);
D2 = sparse(1:n, 1:n, d2, n, n);
kind = 'complex';
if isreal(S)
  kind = 'real';
end
what = sprintf('%s %d-by-%d, %d entries', kind, m, n, nnz(S));
problems = expect(problems, [what ', rows'], rowcol_rescale(S, d1, []), D1 * S);
problems = expect(problems, [what ', columns'], rowcol_rescale(S, [], d2), S * D2);
problems = expect(problems, [what ', both'], rowcol_rescale(S, d1, d2), D1 * S * D2);
problems = expect(problems, [what ', neither'], rowcol_rescale(S, [], []), S);
end
