/* What the extension's files share: the error type and the errors, the
 * version warning, the objects' lock and the streaming loop, and the type
 * objects and function table that the module's init puts together. */
#ifndef KOBIC_PYTHON_MODULE_H
#define KOBIC_PYTHON_MODULE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>

#include <kobic.h>

/* Kept out of the extension's exports whatever the build's flags (pip's
 * included): only PyInit__kobic is seen from outside. */
#if defined(__GNUC__)
#define MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define MODULE_LOCAL
#endif

/* kobic.KobicError, made by the module's init (_kobic.c). */
MODULE_LOCAL extern PyObject *kobic_error;

/* Sets the exception for a failed call (_kobic.c). */
MODULE_LOCAL void set_error(kobic_result result);

/* Warns when the header names another format version; -1 when the warning
 * was turned into an exception (oneshot.c). */
MODULE_LOCAL int check_version(const void *header, size_t size);

/* A streaming call of the library, over an encoder or a decoder. */
typedef kobic_result (*stream_call)(void *state, kobic_in *in, kobic_out *out, int last);

/* Runs a streaming call over all of `in` (stream.c). */
MODULE_LOCAL PyObject *run_stream(stream_call call, void *state, kobic_in *in, Py_ssize_t first, Py_ssize_t limit,
                                  int last, kobic_result *result);

/* Shrinks *bytes to its first `size` bytes (a realloc: no copy). */
static inline PyObject *shrunk(PyObject *bytes, size_t size)
{
    if ((Py_ssize_t)size != PyBytes_GET_SIZE(bytes) && _PyBytes_Resize(&bytes, (Py_ssize_t)size) < 0)
        return NULL;
    return bytes;
}

/* An object's lock, taken without holding up the other threads. */
static inline void take(PyThread_type_lock lock)
{
    if (!PyThread_acquire_lock(lock, NOWAIT_LOCK)) {
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(lock, WAIT_LOCK);
        Py_END_ALLOW_THREADS
    }
}

/* The module's functions (oneshot.c) and its two types (compressor.c,
 * decompressor.c). */
MODULE_LOCAL extern PyMethodDef oneshot_methods[];
MODULE_LOCAL extern PyTypeObject compressor_type;
MODULE_LOCAL extern PyTypeObject decompressor_type;

#endif
