function [args, nout] = fuzz_mutate (kit, args, nout)
% FUZZ_MUTATE  Changes zero to three things in a nearly valid call, as the
% libFuzzer targets do: an argument's class, complexity, sparsity, shape or
% values; an argument replaced, dropped, added or swapped; all arguments
% dropped; the number of requested results. About half the calls stay as
% they were built. KIT is fuzz_kit's struct of draws and array makers.

  how_many = kit.rint (8);
  changes = (how_many >= 4) + (how_many >= 6) + (how_many == 7);
  for c = 1:changes
    kind = kit.rint (16);
    if (kind < 10 && ! isempty (args))
      j = 1 + kit.rint (numel (args));
      args{j} = changed (kit, args{j});
    elseif (kind == 10 && ! isempty (args))
      args(1 + kit.rint (numel (args))) = [];
    elseif (kind == 11)
      if (! isempty (args) && kit.one_in (2))
        args{end+1} = args{1 + kit.rint(numel (args))};
      else
        args{end+1} = kit.any_array ();
      endif
    elseif (kind == 12 && numel (args) >= 2)
      i = 1 + kit.rint (numel (args));
      j = 1 + kit.rint (numel (args));
      args([i j]) = args([j i]);
    elseif (kind == 13)
      args = {};
    else
      nout = kit.rint (6);
    endif
  endfor
endfunction

function b = changed (kit, a)
  switch (kit.rint (9))
    case 0
      b = kit.any_array ();
    case 1   % another class
      cls = kit.any_class ();
      if (issparse (a) && any (strcmp (cls, {"double", "logical"})))
        if (strcmp (cls, "logical"))
          b = sparse (a != 0);
        else
          b = sparse (double (a));
        endif
      elseif (isnumeric (a) || islogical (a) || ischar (a))
        b = kit.dense_array (size (a), cls, false);
      else
        b = kit.dense_array ([1 1], cls, false);
      endif
    case 2   % complex for real, real for complex
      if (! (isnumeric (a) && isfloat (a)))
        b = a;
      elseif (iscomplex (a))
        b = real (a);
      elseif (issparse (a))
        [i, j, v] = find (a);
        b = sparse (i, j, complex (v(:), kit.any_double (numel (v))), rows (a), columns (a));
      else
        b = complex (a, reshape (kit.any_double (numel (a)), size (a)));
      endif
    case 3   % dense for sparse, sparse for dense
      if (issparse (a))
        if (kit.element_count (a) <= 2^14) b = full (a); else b = a; endif
      elseif ((isnumeric (a) || islogical (a)) && ndims (a) == 2 && kit.element_count (a) <= 2^14 && columns (a) <= 2^14)
        if (islogical (a)) b = sparse (a); else b = sparse (double (a)); endif
      else
        b = a;
      endif
    case 4
      b = reshaped (kit, a);
    case {5, 6}
      b = with_special_values (kit, a);
    case 7   % the diagonal dropped
      if (issparse (a))
        [i, j, v] = find (a);
        keep = i != j;
        b = sparse (i(keep), j(keep), v(keep), rows (a), columns (a));
      else
        b = with_special_values (kit, a);
      endif
    otherwise   % empty, of the same kind
      dims = [0 0];
      if (kit.one_in (2))
        if (kit.one_in (3)) dims(1 + kit.rint (2)) = kit.huge_size (); else dims(1 + kit.rint (2)) = 1 + kit.rint (4); endif
      endif
      if (issparse (a))
        b = sparse (dims(1), min (dims(2), 64) * (dims(2) <= 64));
        if (islogical (a)) b = logical (b); endif
      elseif (islogical (a))
        b = false (dims);
      elseif (ischar (a))
        b = char (zeros (dims));
      elseif (isnumeric (a))
        b = zeros (dims, class (a));
      else
        b = [];
      endif
  endswitch
endfunction

function b = reshaped (kit, a)
  if (issparse (a))
    switch (kit.rint (4))
      case 0, if (rows (a) <= 4096) b = a.'; else b = a; endif
      case 1, [i, j, v] = find (a); b = sparse (i, j, v, rows (a) + 1, columns (a));
      case 2, [i, j, v] = find (a); b = sparse (i, j, v, rows (a), columns (a) + 1);
      otherwise, if (rows (a) > 0 && rows (a) <= 2^20) b = a(1:end-1, :); else b = a; endif
    endswitch
    return;
  endif
  if (! (isnumeric (a) || islogical (a) || ischar (a)))
    b = a;
    return;
  endif
  dims = size (a);
  switch (kit.rint (6))
    case 0, dims([1 2]) = dims([2 1]);
    case 1, dims = [prod(dims), 1];
    case 2, d = 1 + kit.rint (numel (dims)); dims(d) += 1;
    case 3, dims(1) = max (dims(1) - 1, 0);
    case 4, dims(end+1) = 1 + kit.rint (3); if (kit.one_in (2)) dims(end+1) = 2; endif
    otherwise, dims(1 + kit.rint (numel (dims))) = 0;
  endswitch
  b = kit.dense_array (dims, class (a), iscomplex (a));
  count = min (numel (a), numel (b));
  b(1:count) = a(1:count);
endfunction

function b = with_special_values (kit, a)
  b = a;
  if (! (isnumeric (b) || islogical (b)) || (issparse (b) && nnz (b) == 0) ...
      || (! issparse (b) && isempty (b)))
    return;
  endif
  specials = [NaN, Inf, -Inf, realmax, -realmax, -0, 4.9e-324, 1e300, 0, ...
              2147483648, 65536, 256, -1];
  if (issparse (b))
    [i, j, v] = find (b);
    v = double (v);
    for k = 1:1 + kit.rint (4)
      p = 1 + kit.rint (numel (v));
      if (kit.one_in (3)) v(p) = kit.any_double (1); else v(p) = specials(1 + kit.rint (13)); endif
    endfor
    if (islogical (b))
      b = sparse (i, j, v != 0, rows (b), columns (b));
    else
      b = sparse (i, j, v, rows (b), columns (b));
    endif
    return;
  endif
  for k = 1:1 + kit.rint (4)
    p = 1 + kit.rint (numel (b));
    if (kit.one_in (3)) value = kit.any_double (1); else value = specials(1 + kit.rint (13)); endif
    if (islogical (b)) value = value != 0 && ! isnan (value); endif
    b(p) = value;
  endfor
endfunction

