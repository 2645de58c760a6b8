/* The module's one-shot functions: compress, decompress, decoded_size and
 * stream_version, each one library call on the whole buffer; and the warning
 * for a header that names another format version, which the decompressor
 * gives too. */
#include "module.h"

#include <stdio.h>

/* The format version that the decoder knows and that the encoder writes. */
static const double format_version = 0.1;

/* "%3.1lf" as the decoder prints it, in the "C" locale whatever the process's. */
static int format_number(char *text, size_t size, double number)
{
    /* Python's own conversion always writes a point, where printf would follow the process's
       locale. One decimal is kept, so 0.1 gives "0.1" and 12.34 gives "12.3". */
    char *digits = PyOS_double_to_string(number, 'f', 1, 0, NULL);
    if (digits == NULL)
        return -1;
    /* Pads to three characters on the left, and cuts a text too long for the caller's array
       instead of running past it. */
    snprintf(text, size, "%3s", digits);
    /* PyOS_double_to_string allocates with PyMem_Malloc, so this is the matching free. */
    PyMem_Free(digits);
    return 0;
}

/* Warns, as the decoder does, when the header names a version other than the
 * format's; a header that is not KOBIC is left for the decoder to report.
 * -1 when the warning was turned into an exception. */
int check_version(const void *header, size_t size)
{
    /* Returns 0 both when there is nothing to warn about and when the header cannot be read, so a
       caller learns of a bad header only from its own library call. The versions are compared
       exactly as doubles, not by their printed text. */
    double version = 0;
    char stream_text[64], own_text[64];
    kobic_result result;
    Py_BEGIN_ALLOW_THREADS
    result = kobic_stream_version(header, size, &version);
    Py_END_ALLOW_THREADS
    if (result != KOBIC_OK || version == format_version)
        return 0;
    if (format_number(stream_text, sizeof stream_text, version) < 0 ||
        format_number(own_text, sizeof own_text, format_version) < 0)
        return -1;
    /* Gives -1 with the exception set when the warning filters turn warnings into errors, and
       callers must then stop. */
    return PyErr_WarnFormat(PyExc_UserWarning, 1, "Warning: encoded with version %s, decoding with version %s",
                            stream_text, own_text);
}

PyDoc_STRVAR(compress_doc,
"compress(data, /)\n--\n\n"
"Return the KOBIC stream of the bytes-like object data, as one bytes object:\n"
"the 8-byte header, then the packets of each 512-byte block. It is the stream\n"
"that the kobic program writes for the same bytes.");

/* Allocates once for the largest stream that this input can give, encodes into it and cuts it to
   the length written, so there is no loop as in run_stream. */
static PyObject *kobic_compress(PyObject *module, PyObject *arg)
{
    Py_buffer in;
    PyObject *out;
    size_t bound, written = 0;
    kobic_result result;
    (void)module;
    if (PyObject_GetBuffer(arg, &in, PyBUF_SIMPLE) < 0)
        return NULL;
    bound = kobic_encode_bound((size_t)in.len);
    /* The bound goes into a signed size below, so one above PY_SSIZE_T_MAX has to be refused here;
       0 means that the library could give no bound. */
    if (bound == 0 || bound > PY_SSIZE_T_MAX) {
        PyBuffer_Release(&in);
        return PyErr_NoMemory();
    }
    /* The contents start uninitialised. The library may fill them without the interpreter lock,
       because no other code has a reference to the object yet. */
    out = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)bound);
    if (out == NULL) {
        PyBuffer_Release(&in);
        return NULL;
    }
    Py_BEGIN_ALLOW_THREADS
    result = kobic_encode(PyBytes_AS_STRING(out), bound, in.buf, (size_t)in.len, &written);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&in);
    if (result != KOBIC_OK) {
        Py_DECREF(out);
        set_error(result);
        return NULL;
    }
    return shrunk(out, written);
}

PyDoc_STRVAR(decompress_doc,
"decompress(data, /)\n--\n\n"
"Return the bytes that the KOBIC stream data (a bytes-like object) decodes to,\n"
"as the unkobic program writes them.\n\n"
"Raises KobicError when data does not start with a KOBIC header, and EOFError\n"
"when the stream ends inside a packet (it was cut). A header that names another\n"
"format version draws a UserWarning, as the program warns, and decoding goes on.");

/* Works in two passes: the first follows the packets to learn the exact size, the second decodes
   into a bytes object of that size, so the result is neither grown nor shrunk. The input buffer
   stays acquired across both. */
static PyObject *kobic_decompress(PyObject *module, PyObject *arg)
{
    Py_buffer in;
    PyObject *out;
    uint64_t size = 0;
    size_t written = 0;
    kobic_result result;
    (void)module;
    if (PyObject_GetBuffer(arg, &in, PyBUF_SIMPLE) < 0)
        return NULL;
    Py_BEGIN_ALLOW_THREADS
    result = kobic_decoded_size(in.buf, (size_t)in.len, &size);
    Py_END_ALLOW_THREADS
    if (result == KOBIC_NOT_KOBIC) {
        PyBuffer_Release(&in);
        set_error(result);
        return NULL;
    }
    /* Comes between the two error checks on purpose: data that is not KOBIC raises without a
       warning, while a cut stream that names another version warns first and then raises EOFError. */
    if (check_version(in.buf, (size_t)in.len) < 0) {
        PyBuffer_Release(&in);
        return NULL;
    }
    if (result == KOBIC_CUT) {
        PyBuffer_Release(&in);
        set_error(result);
        return NULL;
    }
    /* The decoded size is 64 bits wide and can pass what a bytes object can hold, above all where
       Py_ssize_t has 32 bits. */
    if (size > (uint64_t)PY_SSIZE_T_MAX) {
        PyBuffer_Release(&in);
        return PyErr_NoMemory();
    }
    out = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)size);
    if (out == NULL) {
        PyBuffer_Release(&in);
        return NULL;
    }
    Py_BEGIN_ALLOW_THREADS
    result = kobic_decode(PyBytes_AS_STRING(out), (size_t)size, in.buf, (size_t)in.len, &written);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&in);
    if (result != KOBIC_OK) {
        Py_DECREF(out);
        set_error(result);
        return NULL;
    }
    /* Returned as it is, since it was made at the decoded size. */
    return out;
}

PyDoc_STRVAR(decoded_size_doc,
"decoded_size(data, /)\n--\n\n"
"Return the number of bytes that the KOBIC stream data decodes to, found by\n"
"following its packets without expanding them.\n\n"
"Raises KobicError when data is not a KOBIC stream and EOFError when it ends\n"
"inside a packet, as decompress() does.");

static PyObject *kobic_decoded_size_py(PyObject *module, PyObject *arg)
{
    Py_buffer in;
    uint64_t size = 0;
    kobic_result result;
    (void)module;
    if (PyObject_GetBuffer(arg, &in, PyBUF_SIMPLE) < 0)
        return NULL;
    Py_BEGIN_ALLOW_THREADS
    result = kobic_decoded_size(in.buf, (size_t)in.len, &size);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&in);
    /* Both failures, not KOBIC and cut, are raised from here, and no version warning is given on
       this path. */
    if (result != KOBIC_OK) {
        set_error(result);
        return NULL;
    }
    /* Nothing of that size is allocated, so a count too large for decompress() to return is still
       reported. */
    return PyLong_FromUnsignedLongLong(size);
}

PyDoc_STRVAR(stream_version_doc,
"stream_version(data, /)\n--\n\n"
"Return the format version that the header of the KOBIC stream data names, as a\n"
"float, read as the decoder reads it (0.0 when the version text is not a\n"
"number). Only the first 8 bytes are looked at. The streams that compress()\n"
"writes name 0.1. Raises KobicError when data does not start with a KOBIC magic.");

/* Returns the version without comparing it, so another format version draws no warning here. */
static PyObject *kobic_stream_version_py(PyObject *module, PyObject *arg)
{
    Py_buffer in;
    double version = 0;
    kobic_result result;
    (void)module;
    if (PyObject_GetBuffer(arg, &in, PyBUF_SIMPLE) < 0)
        return NULL;
    Py_BEGIN_ALLOW_THREADS
    result = kobic_stream_version(in.buf, (size_t)in.len, &version);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&in);
    if (result != KOBIC_OK) {
        set_error(result);
        return NULL;
    }
    return PyFloat_FromDouble(version);
}

/* Not static, because the module definition in _kobic.c points to it; the row of NULLs ends the
   table. */
PyMethodDef oneshot_methods[] = {
    {"compress", kobic_compress, METH_O, compress_doc},
    {"decompress", kobic_decompress, METH_O, decompress_doc},
    {"decoded_size", kobic_decoded_size_py, METH_O, decoded_size_doc},
    {"stream_version", kobic_stream_version_py, METH_O, stream_version_doc},
    {NULL, NULL, 0, NULL},
};
