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
% The long-standing messages carry no identifier; a logical S carries one.
problems = expect_error(problems, 'three row factors for two rows', @() rowcol_rescale(S, [1; 2; 3], []), ...
                        '', 'Row multiplication dimension mismatch.');
problems = expect_error(problems, 'logical S', @() rowcol_rescale(S ~= 0, [], []), ...
                        'Tintora:rowcol_rescale:notDouble', 'Input argument #1 must be of type double');
end
