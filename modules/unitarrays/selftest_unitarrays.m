% unitarrays' part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file.
function problems = selftest_unitarrays()
problems = {};
% Each result is its own array of ONES(2, 3).
[a, b] = unitarrays(2, 3);
a(1, 1) = 7;
problems = expect(problems, 'first of two results', a, [7 1 1; 1 1 1]);
problems = expect(problems, 'second of two results', b, ones(2, 3));
% The arguments reach ONES as given.
problems = expect(problems, 'class name', unitarrays(2, 'uint8'), uint8([1 1; 1 1]));
problems = expect(problems, 'no arguments', unitarrays(), 1);
% Larger arrays: each of three results is ONES of the size given, and a
% uint8 column of 2^17 elements.
[a, b, c] = unitarrays(317, 331);
problems = expect(problems, 'first of three 317-by-331 results', a, ones(317, 331));
problems = expect(problems, 'second of three 317-by-331 results', b, ones(317, 331));
problems = expect(problems, 'third of three 317-by-331 results', c, ones(317, 331));
problems = expect(problems, 'uint8 column of 2^17', unitarrays(2^17, 1, 'uint8'), ones(2^17, 1, 'uint8'));
% Refused as ONES refuses it, with its identifier and message.
try
  ones(2, 'no such class name');
  problems{end + 1} = 'ones(2, ''no such class name'') gives no error here';
catch expected
  problems = expect_error(problems, 'an unknown class name', @() unitarrays(2, 'no such class name'), ...
                          expected.identifier, expected.message);
end
end
