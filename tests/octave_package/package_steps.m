% One step of the package test: install, check or uninstall (the argument).
% Paths come from the environment (run_package_test.cmake sets them). Every
% step points pkg at the scratch prefix and package lists first, so nothing
% outside the work folder is read or written. Installing and uninstalling
% say -local: run as root, pkg would otherwise keep its records in the global
% list, whatever the prefix.
1;

function use_scratch_prefix (work_dir)
  prefix = fullfile (work_dir, "prefix");
  if (! exist (prefix, "dir"))
    mkdir (prefix);
  endif
  pkg ("prefix", prefix, prefix);
  pkg ("local_list", fullfile (work_dir, "local_packages"));
  pkg ("global_list", fullfile (work_dir, "global_packages"));
endfunction

function check_functions (names, work_dir)
  % Each module of the list runs the package's module file, beside its help
  % file, whose tests (calls against Octave's built-ins among them) pass.
  package_dir = pkg ("list"){1}.dir;
  for i = 1:numel (names)
    name = names{i};
    where = which (name);
    [folder, ~, ext] = fileparts (where);
    assert (strcmp (folder, package_dir) && strcmp (ext, ".mex"), ...
            "which %s: %s is no module file of the package in %s", name, where, package_dir);
    assert (exist (fullfile (folder, [name ".m"]), "file") == 2, ...
            "%s: no help file beside %s", name, where);
    assert (exist (name) == 3, "%s: not run as a module file", name);
    text = evalc (sprintf ("help %s", name));
    assert (! isempty (strfind (text, [upper(name) "  "])), "help %s printed: %s", name, text);
    [passed, total, ~, ~, skipped, runtime_skipped] = test (name, "quiet", stdout);
    printf ("test %s: %d of %d passed, %d skipped\n", name, passed, total, skipped + runtime_skipped);
    assert (total > 0 && passed == total, "test %s failed", name);
    assert (skipped + runtime_skipped == 0, "test %s skipped tests: the package lacks their data", name);
  endfor
  % The contents listing names the package's version and every module.
  desc = pkg ("describe", "tintora"){1};
  contents = evalc ("help Contents");
  assert (! isempty (strfind (contents, ["Version " desc.version])), ...
          "help Contents does not give version %s:\n%s", desc.version, contents);
  for i = 1:numel (names)
    assert (! isempty (regexp (contents, ["\\s" names{i} "\\s+- "], "once")), ...
            "help Contents does not list %s:\n%s", names{i}, contents);
  endfor
  % The self-test users run passes on the package's module files, which
  % pkg install recorded as it made them.
  assert (exist (fullfile (package_dir, "tintora_module_files.txt"), "file") == 2, ...
          "pkg install wrote no record of the module files");
  tintora_selftest ();
  % The demo runs on the data shipped in the package and writes its image
  % into the work folder, not the package's.
  tintora_demo ([], fullfile (work_dir, "demo"));
  assert (exist (fullfile (work_dir, "demo", "colour_maps.png"), "file") == 2);
  % Pointed at a folder without the data, it stops, saying where to point it.
  try
    tintora_demo (work_dir);
    error ("tintora_demo ran on %s, which holds no test data", work_dir);
  catch err
    assert (strcmp (err.identifier, "Tintora:demo:testdata"), "tintora_demo without data: %s", err.message);
  end_try_catch
endfunction

function check_results (results_dir, results_test)
  % How results come back, users' own zeros, spalloc and builtin included,
  % with the package's module files.
  if (isempty (results_test))
    return;
  end
  addpath (results_dir);
  [passed, total] = test (results_test, "quiet", stdout);
  printf ("%s: %d of %d passed\n", results_test, passed, total);
  assert (total > 0 && passed == total, "%s failed", results_test);
endfunction

function check_demo_users (work_dir)
  % As root: the package's demo as two other users (made here and removed),
  % one after the other and then both at once. Each run must name a fresh
  % folder of its own for its pictures and keep them there; one shared
  % folder would belong to whoever ran first. Anyone else gets one line.
  [~, uid] = system ("id -u");
  if (str2double (uid) != 0)
    printf ("demo as two users: skipped, not run as root\n");
    return;
  endif
  % The users run a copy that anyone may read: the package itself may lie
  % in a folder only root can enter (root's home, in the hosts' roots).
  package_dir = fullfile (tempname (), "tintora");
  assert (system (sprintf ("mkdir -p '%s' && cp -r '%s'/. '%s' && chmod -R a+rX '%s'", package_dir, ...
                           pkg ("list"){1}.dir, package_dir, fileparts (package_dir))) == 0);
  users = {sprintf("tintora-demo-%d-a", getpid ()), sprintf("tintora-demo-%d-b", getpid ())};
  run = @(user, out) sprintf ("runuser -u %s -- env HOME=/tmp octave-cli --norc --no-history -q --eval \"addpath('%s'); tintora_demo\" > %s 2>&1; echo $? >> %s", ...
                             user, package_dir, out, out);
  outs = cellfun (@(name) fullfile (work_dir, [name ".log"]), {"first", "second", "both_a", "both_b"}, "UniformOutput", false);
  unwind_protect
    for i = 1:2
      assert (system (sprintf ("useradd --no-create-home --shell /usr/sbin/nologin %s", users{i})) == 0);
    endfor
    assert (system (run (users{1}, outs{1})) == 0);
    assert (system (run (users{2}, outs{2})) == 0);
    assert (system (sprintf ("(%s) & (%s) & wait", run (users{1}, outs{3}), run (users{2}, outs{4}))) == 0);
    folders = cellfun (@demo_folder, outs, "UniformOutput", false);
    assert (numel (unique (folders)) == 4, "the demo runs shared a folder: %s", strjoin (folders, ", "));
    printf ("demo as two users, one after the other and at once: folders %s, each with its pictures\n", ...
            strjoin (folders, ", "));
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, "local");
    % The kept pictures go too: the folders the logs name that the users made.
    [~, uids] = system (sprintf ("id -u %s 2>/dev/null; id -u %s 2>/dev/null", users{:}));
    for i = 1:numel (outs)
      [info, failed] = stat (logged_folder (outs{i}));
      if (! failed && any (info.uid == str2double (strsplit (strtrim (uids)))))
        rmdir (logged_folder (outs{i}), "s");
      endif
    endfor
    for i = 1:2
      system (sprintf ("userdel %s 2>/dev/null", users{i}));
    endfor
    rmdir (fileparts (package_dir), "s");
  end_unwind_protect
endfunction

% The folder a demo run's log names for its pictures; the run ended well,
% naming the pictures it kept there, which are there.
function folder = demo_folder (log)
  folder = logged_folder (log);
  text = fileread (log);
  kept = regexp (text, ["^Pictures kept in " regexptranslate("escape", folder) ":\n((?:  [^\n]*\n)*)"], ...
                 "tokens", "once", "lineanchors");
  assert (regexp (text, "\n0\n$", "once") && ! isempty (kept), "demo run %s:\n%s", log, text);
  pictures = strtrim (strsplit (strtrim (kept{1}), "\n"));
  assert (! isempty (pictures{1}), "demo run %s named no pictures:\n%s", log, text);
  for i = 1:numel (pictures)
    assert (strcmp (fileparts (pictures{i}), folder) && exist (pictures{i}, "file") == 2, ...
            "demo run %s: %s is not kept in %s", log, pictures{i}, folder);
  endfor
endfunction

% The folder a demo run's log names for its pictures, "" where none.
function folder = logged_folder (log)
  folder = "";
  if (exist (log, "file"))
    found = regexp (fileread (log), "^Pictures: ([^\n]*)$", "tokens", "once", "lineanchors");
    if (! isempty (found))
      folder = found{1};
    endif
  endif
endfunction

function write_hashes (out_file)
  % The fixed real-data calls, on the package's module files and data.
  if (isempty (out_file))
    return;
  end
  package_dir = pkg ("list"){1}.dir;
  addpath (getenv ("TINTORA_PKG_HASH_SCRIPT_DIR"));
  real_data_hashes (package_dir, fullfile (package_dir, "testdata"), out_file);
endfunction

args = argv ();
step = args{end};
work_dir = getenv ("TINTORA_PKG_WORK_DIR");
use_scratch_prefix (work_dir);
switch (step)
  case "install"
    pkg ("install", "-local", getenv ("TINTORA_PKG_TARBALL"));
    list = pkg ("list");
    assert (numel (list) == 1 && strcmp (list{1}.name, "tintora"), "pkg list after install");
  case "check"
    pkg ("load", "tintora");
    check_functions (strsplit (getenv ("TINTORA_PKG_FUNCTIONS"), ","), work_dir);
    check_demo_users (work_dir);
    check_results (getenv ("TINTORA_PKG_RESULTS_DIR"), getenv ("TINTORA_PKG_RESULTS_TEST"));
    write_hashes (getenv ("TINTORA_PKG_HASHES"));
  case "uninstall"
    install_dir = pkg ("list"){1}.dir;
    pkg ("uninstall", "-local", "tintora");
    assert (isempty (pkg ("list")), "pkg list after uninstall");
    assert (! exist (install_dir, "dir"), "%s is still there", install_dir);
  otherwise
    error ("unknown step %s", step);
endswitch
