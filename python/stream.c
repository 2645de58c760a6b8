/* The streaming loop that KobicCompressor and KobicDecompressor share. */
#include "module.h"

/* Runs a streaming call over all of `in` and returns what it gave: with
 * limit < 0 as much as there is, in a bytes object grown as needed, else at
 * most limit bytes. *result is the call's last result. */
PyObject *run_stream(stream_call call, void *state, kobic_in *in, Py_ssize_t first, Py_ssize_t limit,
                     int last, kobic_result *result)
{
    PyObject *out = PyBytes_FromStringAndSize(NULL, limit >= 0 ? limit : first);
    kobic_out room = {NULL, 0, 0};
    if (out == NULL)
        return NULL;
    for (;;) {
        room.dst = PyBytes_AS_STRING(out);
        room.size = (size_t)PyBytes_GET_SIZE(out);
        Py_BEGIN_ALLOW_THREADS
        *result = call(state, in, &room, last);
        Py_END_ALLOW_THREADS
        if (*result != KOBIC_OUTPUT_FULL || limit >= 0)
            break;
        if (room.size > (size_t)(PY_SSIZE_T_MAX / 2)) {
            Py_DECREF(out);
            return PyErr_NoMemory();
        }
        if (_PyBytes_Resize(&out, (Py_ssize_t)(2 * room.size)) < 0)
            return NULL;
    }
    return shrunk(out, room.pos);
}
