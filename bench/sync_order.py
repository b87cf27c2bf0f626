#!/usr/bin/env python3
# Reads a system-call trace (strace -y -e trace=... -o FILE) of one program run and checks that
# what it wrote under FOLDER reached the disk in the order that survives a power cut:
#   - a rename: the file's last write before it is followed by an fdatasync of it before the
#     rename, and the folder of the new name is fsynced after it;
#   - a file created: its folder is fsynced after the creation, before the run ends;
#   - a file left written at the end: its last write is followed by an fdatasync of it;
#   - an append note (~APPnnnn.JNL): synced with its folder before the first write to another
#     file; every file written while it stood synced before the note is removed; the folder
#     fsynced after the removal.
# Prints what it checked and each fault; exit status 1 when there is a fault.
#   sync_order.py TRACE FOLDER
import os
import re
import sys

trace, folder = sys.argv[1], os.path.realpath(sys.argv[2])
fd_path = re.compile(r'^\d+<([^>]*)>')
call = re.compile(r'^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)')
note_name = re.compile(r'^~APP\d{4}\.JNL$', re.IGNORECASE)

events = []  # (kind, path[, path2])
for line in open(trace, errors='replace'):
    m = call.match(line.strip())
    if not m or int(m.group(3)) < 0:
        continue
    name, args = m.group(1), m.group(2)
    fd = fd_path.match(args)
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', args)
    if name in ('write', 'pwrite64', 'ftruncate') and fd:
        events.append(('write', fd.group(1)))
    elif name == 'fdatasync' and fd:
        events.append(('sync', fd.group(1)))
    elif name == 'fsync' and fd:
        events.append(('dirsync', fd.group(1)))
    elif name == 'openat' and 'O_CREAT' in args and strings:
        created = re.search(r'=\s+\d+<([^>]*)>', line)
        events.append(('create', created.group(1) if created else strings[0], 'O_EXCL' in args))
    elif name in ('rename', 'renameat', 'renameat2') and len(strings) >= 2:
        events.append(('rename', strings[0], strings[1]))
    elif name in ('unlink', 'unlinkat') and strings:
        events.append(('unlink', strings[0]))

def under(p):
    return os.path.realpath(p).startswith(folder + '/') or os.path.realpath(p) == folder

def real(p):
    return os.path.realpath(p)

events = [e for e in events if under(e[1])]
faults = []
checked = {'renames': 0, 'created': 0, 'written': 0, 'notes': 0}

def later(i, kind, path):
    return any(k == kind and real(p) == real(path) for k, p, *_ in events[i + 1:])

for i, e in enumerate(events):
    if e[0] == 'rename':
        _, a, b = e
        checked['renames'] += 1
        last_write = max((j for j in range(i) if events[j][0] == 'write' and real(events[j][1]) == real(a)), default=-1)
        if not any(events[j][0] == 'sync' and real(events[j][1]) == real(a) for j in range(last_write + 1, i)):
            faults.append(f'rename of {a}: its data not synced before')
        if not later(i, 'dirsync', os.path.dirname(b)):
            faults.append(f'rename to {b}: its folder not synced after')
    elif e[0] == 'create' and e[2]:
        checked['created'] += 1
        path = e[1]
        gone = any(k == 'unlink' and real(p) == real(path) or k == 'rename' and real(p) == real(path)
                   for k, p, *_ in events[i + 1:])
        if not gone and not later(i, 'dirsync', os.path.dirname(path)):
            faults.append(f'{path} created: its folder not synced after')

# Files written and standing at the end (followed through their renames): synced since their
# last write.
synced = {}  # name -> whether the file's last write was synced
for e in events:
    if e[0] == 'write':
        synced[real(e[1])] = False
    elif e[0] == 'sync' and real(e[1]) in synced:
        synced[real(e[1])] = True
    elif e[0] == 'rename' and real(e[1]) in synced:
        synced[real(e[2])] = synced.pop(real(e[1]))
    elif e[0] == 'unlink':
        synced.pop(real(e[1]), None)
for path, ok in synced.items():
    if not os.path.exists(path):
        continue
    checked['written'] += 1
    if not ok:
        faults.append(f'{path}: its last write not synced')

# Append notes.
for i, e in enumerate(events):
    if e[0] != 'create' or not note_name.match(os.path.basename(e[1])):
        continue
    note = real(e[1])
    checked['notes'] += 1
    end = next((j for j in range(i + 1, len(events)) if events[j][0] == 'unlink' and real(events[j][1]) == note), len(events))
    first_other = next((j for j in range(i + 1, end) if events[j][0] == 'write' and real(events[j][1]) != note), end)
    s = next((j for j in range(i + 1, first_other) if events[j][0] == 'sync' and real(events[j][1]) == note), None)
    d = s is not None and any(events[j][0] == 'dirsync' and real(events[j][1]) == real(os.path.dirname(note))
                              for j in range(s + 1, first_other))
    if s is None or not d:
        faults.append(f'{note}: the note and its folder not synced before the first write to the data file')
    if end == len(events):
        continue
    written = {real(events[j][1]) for j in range(i + 1, end) if events[j][0] == 'write' and real(events[j][1]) != note}
    for w in written:
        last = max(j for j in range(i + 1, end) if events[j][0] == 'write' and real(events[j][1]) == w)
        if not any(events[j][0] == 'sync' and real(events[j][1]) == w for j in range(last + 1, end)):
            faults.append(f'{w}: not synced before its note {note} was removed')
    if not later(end, 'dirsync', os.path.dirname(note)):
        faults.append(f'{note}: its removal not synced (the folder) after')

print(' '.join(f'{k} {v}' for k, v in checked.items()) + (' - order kept' if not faults else ''))
for f in faults:
    print('  ' + f)
sys.exit(1 if faults else 0)
