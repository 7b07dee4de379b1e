% octave_speedups (TABLE, PNG): draws the rows of octave_bench's table that
% carry a target as a bar chart: one bar per comparison, the speed-up of the
% module over the expression a user would write (alternative time / module
% time), the target marked on each bar. Bars that meet their target are
% green, the others red. Headless: gnuplot draws straight into the PNG.
%   octave-cli --eval "addpath('bench'); octave_speedups('octave.md', 'docs/octave_speedups.png')"
function octave_speedups (table, png)
  [labels, ratios, targets] = read_rows (table);
  if (isempty (ratios))
    error ("octave_speedups: no row with a target in %s", table);
  endif
  % gnuplot is the toolkit that draws headless here; its png cairo terminal
  % needs no Ghostscript.
  warning ("off", "Octave:gnuplot-graphics", "local");
  warning ("off", "print:nogs", "local");
  graphics_toolkit ("gnuplot");
  h = figure ("visible", "off", "paperunits", "inches", "paperposition", [0 0 13 6]);
  count = numel (ratios);
  at = count:-1:1;                      % first row on top
  met = ratios >= targets;
  left = 0.5;                           % the log axis starts here, so do the bars
  right = 2 * max ([ratios, targets]);
  hold on;
  for r = 1:count
    colour = merge (met(r), [0.20 0.60 0.30], [0.80 0.25 0.20]);
    patch ([left ratios(r) ratios(r) left], at(r) + [-0.35 -0.35 0.35 0.35], colour, "edgecolor", "none");
    plot ([targets(r) targets(r)], at(r) + [-0.45 0.45], "k-", "linewidth", 3);
    text (max (ratios(r), targets(r)) * 1.06, at(r), sprintf ("%.2fx", ratios(r)), "fontsize", 9);
    text (left / 1.04, at(r), labels{r}, "fontsize", 9, "horizontalalignment", "right", "interpreter", "none");
  endfor
  hold off;
  ticks = [0.5 1 2 5 10 20 50 100];
  set (gca, "xscale", "log", "ytick", [], "fontsize", 9, "position", [0.41 0.13 0.56 0.78],
       "ylim", [0.4 count + 0.6], "xlim", [left, right], "xgrid", "on", "xtick", ticks(ticks < right), "xticklabel", arrayfun (@(t) sprintf ("%gx", t), ticks(ticks < right), "uniformoutput", false),
       "box", "on");
  xlabel ("speed-up: expression time / module time (black mark: target)");
  title ("Tintora modules called from Octave (green: target met, red: missed)");
  print (h, png, "-dpngcairo", "-r100");
  close (h);
endfunction

% Table rows "| what | module ms | alternative ms | ratio | >= target | met | ... |";
% rows without a target (shown for scale) are left out.
function [labels, ratios, targets] = read_rows (table)
  labels = {}; ratios = []; targets = [];
  text = fileread (table);
  for line = strsplit (text, "\n")
    cells = strtrim (strsplit (line{1}, "|"));
    if (numel (cells) < 8)
      continue;
    endif
    goal = regexp (cells{6}, '^>=\s*([0-9.]+)$', "tokens", "once");
    ratio = str2double (cells{5});
    if (isempty (goal) || isnan (ratio))
      continue;
    endif
    labels{end+1} = short_label (cells{2});
    ratios(end+1) = ratio;
    targets(end+1) = str2double (goal{1});
  endfor
endfunction

% The comparison up to its first top-level comma, plus any "k = ..." part.
function label = short_label (what)
  depth = 0; cut = numel (what) + 1;
  for c = 1:numel (what)
    depth += (what(c) == "(" || what(c) == "[") - (what(c) == ")" || what(c) == "]");
    if (what(c) == "," && depth == 0)
      cut = c;
      break;
    endif
  endfor
  label = what(1:cut-1);
  k = regexp (what, 'k = \d+', "match", "once");
  if (! isempty (k))
    label = [label ", " k];
  endif
endfunction
