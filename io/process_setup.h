// What a program working on a form must settle before anything else.
#pragma once

namespace io {

// Opens any closed standard descriptor on /dev/null, so that a form's own descriptor can
// never be 0, 1 or 2 and receive prompts or reports; and ignores SIGPIPE and SIGXFSZ, so
// that a vanished reader or a file-size limit fails a write instead of killing the run.
void prepare_process();

}  // namespace io
