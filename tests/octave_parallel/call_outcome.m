## The outcome of one call c (fields name, args, nargout): its results, or
## the identifier and message of the error it raised, caught where the call
## runs. A worker of the parallel package hands an uncaught error up without
## its identifier; caught here, the identifier travels back as data.
function out = call_outcome (c)
  out = struct ("ok", true, "results", {{}}, "identifier", "", "message", "");
  try
    r = cell (1, c.nargout);
    [r{:}] = feval (c.name, c.args{:});
    out.results = r;
  catch err
    out.ok = false;
    out.identifier = err.identifier;
    out.message = err.message;
  end_try_catch
endfunction
