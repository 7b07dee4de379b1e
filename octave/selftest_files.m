% The self-test's check of module files (octave/tintora_selftest.m.in): a
% module file is read as bytes and judged before the host ever sees it. A
% host maps a module file into memory as its headers describe it, so a file
% cut short ends the host with a bus error on its first touch of a missing
% page, and one made for another machine cannot run at all.

% The record of the module files as they were made: a struct with the
% names, sizes and SHA-256 digests, or [] and a note saying why there is
% none. Lines "<sha256> <size> <file name>"; lines starting with # are
% comments. A record that is there but cannot be used (unreadable, no
% regular file, far too large, not ASCII text) is no reason to skip the
% check: its problem then fails every module file.
function [record, note] = read_record(folder, record_name)
record = [];
note = '';
% A record of five lines has a few hundred bytes; 64 KiB holds hundreds.
[bytes, problem, missing] = read_bounded(fullfile(folder, record_name), 65536, 'a record of module files');
if missing
  note = sprintf('no %s here: module files checked for their platform only, not for size and digest', record_name);
  return;
end
if isempty(problem)
  problem = text_problem(bytes);
end
record = struct('name', record_name, 'problem', problem, 'files', {{}}, 'sizes', [], 'digests', {{}});
if ~isempty(problem)
  return;
end
% One pass over at most 64 KiB of ASCII: no line can make it backtrack far.
lines = regexp(char(bytes(:)'), '^([0-9a-f]{64}) +([0-9]+) +([^\s]+)[ \t\r]*$', 'tokens', 'lineanchors');
record.files = cell(1, numel(lines));
record.sizes = zeros(1, numel(lines));
record.digests = cell(1, numel(lines));
for i = 1:numel(lines)
  record.digests{i} = lines{i}{1};
  record.sizes(i) = str2double(lines{i}{2});
  record.files{i} = lines{i}{3};
end
if isempty(sha256_of(uint8([])))
  note = sprintf('this host computes no SHA-256: module files checked against %s by size only', record_name);
end
end

% The record is ASCII text as the build writes it: any other byte means it
% was altered (and the host's text functions may refuse it outright).
function problem = text_problem(bytes)
problem = '';
k = find((bytes < 32 & bytes ~= 9 & bytes ~= 10 & bytes ~= 13) | bytes > 126, 1);
if ~isempty(k)
  problem = sprintf('holds a byte that is not ASCII text (0x%02X at byte %d)', bytes(k), k);
end
end

% What is wrong with the module file file_name in folder, each problem naming
% the file. Nothing for a missing file: the checks that follow report it.
function problems = file_problems(folder, file_name, record)
problems = {};
% Our module files have tens of kilobytes; 64 MiB leaves room for any build.
[bytes, problem, missing] = read_bounded(fullfile(folder, file_name), 64 * 2^20, 'a module file');
if missing
  return;
end
if ~isempty(problem)
  found = {problem};
else
  % A file the headers already condemn need not be held to the record too.
  found = header_problems(bytes);
  if isempty(found)
    found = record_problems(file_name, bytes, record);
  end
end
for i = 1:numel(found)
  problems{end + 1} = sprintf('%s %s', file_name, found{i});
end
end

% The bytes of the file at path, read only when it is a regular file (links
% followed) of at most limit bytes: a link to a device, a FIFO or a huge
% file would be read for ever or block. Otherwise no bytes and the problem,
% saying what is there instead of what (e.g. 'a module file'); missing
% when nothing is there.
function [bytes, problem, missing] = read_bounded(path, limit, what)
bytes = uint8([]);
problem = '';
[kind, count] = file_kind(path);
missing = strcmp(kind, 'missing');
if missing
  return;
elseif ~strcmp(kind, 'file')
  problem = sprintf('is %s, not %s', kind, what);
  return;
elseif count > limit
  problem = sprintf('has %.0f bytes, far more than %s can have (%d at most)', count, what, limit);
  return;
end
[fid, message] = fopen(path, 'r');
if fid < 0
  problem = ['cannot be read: ' message];
  return;
end
% One byte more than the limit tells a file that grew since it was measured.
bytes = fread(fid, limit + 1, '*uint8');
fclose(fid);
if numel(bytes) > limit
  bytes = uint8([]);
  problem = sprintf('has more than %d bytes, far more than %s can have', limit, what);
end
end

% What is at path, links followed: 'file' (a regular file, count bytes
% long), 'missing', or what else in words ('a folder', 'a link to a
% character device', ...). Octave's stat says so; MATLAB asks Java, or
% without it tells only folders apart.
function [kind, count] = file_kind(path)
count = 0;
if exist('OCTAVE_VERSION', 'builtin') == 5
  [kind, count] = octave_file_kind(path);
elseif usejava('jvm')
  file = java.io.File(path);
  if file.isFile()
    kind = 'file';
    count = double(file.length());
  elseif file.isDirectory()
    kind = 'a folder';
  elseif file.exists()
    kind = 'a device, FIFO or socket';
  elseif java.nio.file.Files.isSymbolicLink(file.toPath())
    kind = 'a link to nothing';
  else
    kind = 'missing';
  end
elseif exist(path, 'dir') == 7
  kind = 'a folder';
elseif exist(path, 'file') == 2
  kind = 'file';
  listing = dir(path);
  count = listing(1).bytes;
else
  kind = 'missing';
end
end

function [kind, count] = octave_file_kind(path)
count = 0;
[target, failed] = builtin('stat', path);
[entry, no_entry] = builtin('lstat', path);
if no_entry
  kind = 'missing';
  return;
elseif failed
  kind = 'a link to nothing';
  return;
end
types = {'-', 'file'; 'd', 'a folder'; 'c', 'a character device'; 'b', 'a block device'; ...
         'p', 'a FIFO'; 's', 'a socket'};
k = find(strcmp(types(:, 1), target.modestr(1)), 1);
if isempty(k)
  kind = 'no regular file';
else
  kind = types{k, 2};
end
if strcmp(kind, 'file')
  count = target.size;
elseif entry.modestr(1) == 'l'
  kind = ['a link to ' kind];
end
end

% Against the record: the file must be listed, with its size and digest.
function problems = record_problems(file_name, bytes, record)
problems = {};
if isempty(record)
  return;
elseif ~isempty(record.problem)
  problems{1} = sprintf('cannot be checked: %s %s', record.name, record.problem);
  return;
end
% File names on Windows compare without regard to case.
if ispc
  k = find(strcmpi(record.files, file_name), 1);
else
  k = find(strcmp(record.files, file_name), 1);
end
if isempty(k)
  problems{1} = sprintf('is not listed in %s', record.name);
elseif numel(bytes) ~= record.sizes(k)
  problems{1} = sprintf('has %d bytes where %s records %d: cut short or replaced', ...
                        numel(bytes), record.name, record.sizes(k));
else
  digest = sha256_of(bytes);
  if ~isempty(digest) && ~strcmp(digest, record.digests{k})
    problems{1} = sprintf('has SHA-256 %s where %s records %s: altered or replaced', ...
                          digest, record.name, record.digests{k});
  end
end
end

% The SHA-256 of bytes in lower-case hex, or '' where the host has no digest
% function: Octave's built-in hash, or Java's MessageDigest in MATLAB.
function digest = sha256_of(bytes)
digest = '';
if exist('OCTAVE_VERSION', 'builtin') == 5
  digest = builtin('hash', 'sha256', char(bytes(:)'));
elseif usejava('jvm')
  engine = java.security.MessageDigest.getInstance('SHA-256');
  engine.update(typecast(bytes(:), 'int8'));
  digest = sprintf('%02x', typecast(engine.digest(), 'uint8'));
end
end

% Whether the bytes are a whole 64-bit module file for this platform: ELF
% (Linux) or PE (Windows) by their first bytes, the machine they were made
% for, and every part the headers place in the file within its length.
function problems = header_problems(bytes)
problems = {};
wanted = 'ELF (Linux)';
if ispc
  wanted = 'PE (Windows)';
end
if isempty(bytes)
  problem = 'is empty (0 bytes)';
elseif numel(bytes) >= 4 && isequal(double(bytes(1:4)'), [127 69 76 70])
  problem = layout_problem(bytes, 'ELF (Linux)', wanted, @elf_layout);
elseif numel(bytes) >= 2 && isequal(double(bytes(1:2)'), [77 90])
  problem = layout_problem(bytes, 'PE (Windows)', wanted, @pe_layout);
else
  problem = 'is no module file: neither an ELF nor a PE file';
end
if ~isempty(problem)
  problems{1} = problem;
end
end

% The first problem of a file in format, whose layout function gives its
% word size, machine, the end of its last part (NaN: the headers themselves
% are cut off) and what else its headers say is wrong ('' when nothing).
function problem = layout_problem(bytes, format, wanted, layout)
problem = '';
here = this_machine();
if ~strcmp(format, wanted)
  problem = sprintf('is a %s file, not %s', format, wanted);
  return;
end
[bits, machine, needed, odd] = layout(bytes);
if isnan(needed)
  problem = sprintf('is cut short: %d bytes do not hold its own headers', numel(bytes));
elseif bits ~= 64
  problem = sprintf('is a %d-bit file, not 64-bit', bits);
elseif ~isempty(odd)
  problem = odd;
elseif ~isempty(here) && ~strcmp(machine, here)
  problem = sprintf('is made for %s, not for this %s machine', machine, here);
elseif needed > numel(bytes)
  problem = sprintf('is cut short: %d bytes, where its headers place parts up to byte %.0f', ...
                    numel(bytes), needed);
end
end

% ELF: class (byte 5: 2 for 64-bit), byte order (byte 6: 1, little-endian),
% machine (bytes 19-20), and the ends of the program headers' segments and
% of the section header table. A module file has about ten program headers.
function [bits, machine, needed, odd] = elf_layout(bytes)
bits = 32 * double(bytes(min(5, end)));
machine = machine_name(le(bytes, 18, 2), [62 183 3 40], 'ELF');
odd = '';
order = le(bytes, 5, 1);
if order == 2
  odd = 'is a big-endian file, not little-endian';
elseif order ~= 1
  odd = sprintf('has no byte order its header names (byte 6 is %d, not 1)', order);
end
if bits ~= 64 || ~isempty(odd)
  % The width or byte order is the problem: no field beyond them is read.
  needed = 20;
  if numel(bytes) < needed
    needed = NaN;
  end
  return;
end
ph_offset = le(bytes, 32, 8);
ph_size = le(bytes, 54, 2);
ph_count = le(bytes, 56, 2);
ends = [64, le(bytes, 40, 8) + le(bytes, 58, 2) * le(bytes, 60, 2), ph_offset + ph_size * ph_count];
if ph_count > 256
  odd = sprintf('counts %d program headers, far more than a module file has', ph_count);
elseif ~any(isnan(ends))
  at = ph_offset + ph_size * (0:ph_count - 1);
  ends = [ends, le(bytes, at + 8, 8) + le(bytes, at + 32, 8)];
end
needed = last_end(ends);
end

% PE: the PE header's offset (bytes 61-64) and signature, its machine, the
% optional header's magic (0x20B: 64-bit) and the ends of the sections' data.
% A module file has fewer than ten sections.
function [bits, machine, needed, odd] = pe_layout(bytes)
odd = '';
pe = le(bytes, 60, 4);
magic = le(bytes, pe + 24, 2);
bits = 32 * (magic == 267) + 64 * (magic == 523);
machine = machine_name(le(bytes, pe + 4, 2), [34404 43620 332 452], 'PE');
sections = pe + 24 + le(bytes, pe + 20, 2);
count = le(bytes, pe + 6, 2);
ends = [sections + 40 * count, le(bytes, pe, 4)];
if ~any(isnan(ends)) && ends(2) ~= 17744  % 'PE' and two zero bytes
  ends(2) = NaN;
end
if count > 256
  odd = sprintf('counts %d sections, far more than a module file has', count);
elseif ~any(isnan(ends))
  at = sections + 40 * (0:count - 1);
  ends = [ends, le(bytes, at + 20, 4) + le(bytes, at + 16, 4)];
end
needed = last_end(ends);
end

% The last of the ends, NaN if any is unknown.
function needed = last_end(ends)
if any(isnan(ends))
  needed = NaN;
else
  needed = max(ends);
end
end

% codes: the format's numbers for x86-64, ARM 64-bit, x86 and ARM.
function name = machine_name(code, codes, format)
names = {'x86-64', 'ARM 64-bit', '32-bit x86', '32-bit ARM'};
k = find(codes == code, 1);
if isempty(k)
  name = sprintf('%s machine %d', format, code);
else
  name = names{k};
end
end

% The little-endian unsigned integers of count bytes from each offset
% (counted from 0), NaN where the file ends first: all in one indexing, for
% headers that list thousands of parts.
function value = le(bytes, offset, count)
value = NaN(size(offset));
whole = ~isnan(offset) & offset + count <= numel(bytes);
at = offset(whole);
index = repmat(at(:), 1, count) + repmat(1:count, numel(at), 1);
value(whole) = reshape(double(bytes(index)), numel(at), count) * (256 .^ (0:count - 1))';
end

% This host's processor as machine_name names it, or '' when unknown (the
% machine is then not checked).
function name = this_machine()
c = lower(computer());
if ~isempty(strfind(c, 'x86_64')) || any(strcmp(c, {'glnxa64', 'pcwin64', 'maci64'}))
  name = 'x86-64';
elseif ~isempty(strfind(c, 'aarch64')) || ~isempty(strfind(c, 'arm64')) || strcmp(c, 'maca64')
  name = 'ARM 64-bit';
else
  name = '';
end
end
