# check_copies.awk: each file of the target (its sha256sum lines on input) is a
# complete copy of one candidate under that candidate's own name, prefixed
# with its number when numbered=1, the numbers from 0000 without a gap or a
# repeat. Prints the number of copies, or the first fault (then exits 1).

function read_sums(file, into,    line) {
    while ((getline line < file) > 0)
        into[substr(line, 1, 64)] = substr(line, 67)
    close(file)
}

function base_name(path) {
    sub(/.*\//, "", path)
    return path
}

# Keeps the first fault; the input is still read to its end, so that the
# writer of the pipe is not cut off.
function fault(message) {
    if (!failed)
        first_fault = message
    failed = 1
}

BEGIN {
    read_sums(candidates, source)
    read_sums(excluded, never)
}

failed { next }

{
    sum = substr($0, 1, 64)
    name = base_name(substr($0, 67))
    if (sum in never) {
        fault(name " is a copy of " never[sum] ", which is no candidate")
        next
    }
    if (!(sum in source)) {
        fault(name " is no complete copy of any candidate")
        next
    }
    rest = name
    if (numbered) {
        dash = index(name, "-")
        digits = substr(name, 1, dash - 1)
        # Four digits at least; from 10000 on all of them.
        if (digits !~ /^[0-9]+$/ || digits != sprintf("%04d", digits + 0)) {
            fault(name " does not begin with a number of four digits or more")
            next
        }
        if ((digits + 0) in seen) {
            fault("the number " digits " stands twice")
            next
        }
        seen[digits + 0] = 1
        rest = substr(name, dash + 1)
    }
    if (rest != base_name(source[sum])) {
        fault(name " holds " source[sum] " under another name")
        next
    }
    count++
}

END {
    if (failed) {
        print first_fault
        exit 1
    }
    for (i = 0; numbered && i < count; i++)
        if (!(i in seen)) {
            printf "the numbers do not run from 0000 without a gap: %04d is missing\n", i
            exit 1
        }
    print count + 0
}
