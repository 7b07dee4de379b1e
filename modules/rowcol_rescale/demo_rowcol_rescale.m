% rowcol_rescale's part of tintora_demo (octave/tintora_demo.m.in): a test matrix
% equilibrated by rows, then columns, against the product with diagonal
% matrices.

function demo_rowcol_rescale(testdata_dir, ~)
name = 'unsym/west0479.mtx';
S = __tintora_testdata__('mtx', name, testdata_dir);
d1 = 1 ./ max(abs(S), [], 2);
T1 = rowcol_rescale(S, d1, []);
d2 = 1 ./ max(abs(T1), [], 1).';
T = rowcol_rescale(S, d1, d2);
D1 = spdiags(d1, 0, rows(S), rows(S));
D2 = spdiags(d2, 0, columns(S), columns(S));
reference = D1 * S * D2;
[i, j] = find(S);
[iT, jT] = find(T);
magnitudes = abs(nonzeros(S));
scaled = abs(nonzeros(T));
fprintf('rowcol_rescale(S, d1, d2): S = %s, %d-by-%d, %d entries; rows, then columns scaled to max 1\n', ...
        name, rows(S), columns(S), nnz(S));
fprintf('  entry magnitudes %.1e..%.1e before, %.1e..%.1e after\n', ...
        min(magnitudes), max(magnitudes), min(scaled), max(scaled));
fprintf('  same structure as S: %s; against spdiags(d1)*S*spdiags(d2): max|T - ref| = %.1e\n\n', ...
        yes_no(isequal([i j], [iT jT])), full(max(max(abs(T - reference)))));
end
