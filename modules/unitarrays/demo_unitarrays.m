% unitarrays's part of tintora_demo (octave/tintora_demo.m.in): three results,
% each against ones.

function demo_unitarrays(~, ~)
[a, b, c] = unitarrays(2, 3);
fprintf('[a, b, c] = unitarrays(2, 3): three %s %s arrays\n', mat2str(size(a)), class(a));
fprintf('  each equal to ones(2, 3): %s\n', yes_no(isequal(a, b, c, ones(2, 3))));
end
