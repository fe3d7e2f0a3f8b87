// skip_fsync.cpp: preloaded by the benchmark for one diagnostic run only, so
// that the cost of flushing every copy to the medium can be told apart from
// the program's own cost. Never used by the program itself.
extern "C" int fsync(int)
{
    return 0;
}
