/* kobic._kobic: libkobic's calls (include/kobic.h) as a CPython extension.
 *
 * The one-shot functions call kobic_encode and kobic_decode on the whole
 * buffer, the two object types the streaming calls on the pieces given them;
 * every packet is made and read by the library. The global interpreter lock is
 * released around each library call, and each object holds a lock of its own,
 * so that two threads that share one take turns. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>

#include <kobic.h>

#include <stdio.h>
#include <string.h>

PyMODINIT_FUNC PyInit__kobic(void);

/* The format version that the decoder knows and that the encoder writes. */
static const double format_version = 0.1;

/* A streaming call's first output piece: grown by doubling while the library
 * has more to give. */
#define FIRST_PIECE ((Py_ssize_t)1 << 16)

static PyObject *kobic_error;

/* Sets the exception for a failed call: KobicError for a stream that is not
 * KOBIC, EOFError for one cut inside a packet, each with the library's text. */
static void set_error(kobic_result result)
{
    PyObject *type = PyExc_ValueError;
    if (result == KOBIC_NOT_KOBIC)
        type = kobic_error;
    else if (result == KOBIC_CUT)
        type = PyExc_EOFError;
    PyErr_SetString(type, kobic_result_text(result));
}

/* "%3.1lf" as the decoder prints it, in the "C" locale whatever the process's. */
static int format_number(char *text, size_t size, double number)
{
    char *digits = PyOS_double_to_string(number, 'f', 1, 0, NULL);
    if (digits == NULL)
        return -1;
    snprintf(text, size, "%3s", digits);
    PyMem_Free(digits);
    return 0;
}

/* Warns, as the decoder does, when the header names a version other than the
 * format's; a header that is not KOBIC is left for the decoder to report.
 * -1 when the warning was turned into an exception. */
static int check_version(const void *header, size_t size)
{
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
    return PyErr_WarnFormat(PyExc_UserWarning, 1, "Warning: encoded with version %s, decoding with version %s",
                            stream_text, own_text);
}

/* Shrinks *bytes to its first `size` bytes (a realloc: no copy). */
static PyObject *shrunk(PyObject *bytes, size_t size)
{
    if ((Py_ssize_t)size != PyBytes_GET_SIZE(bytes) && _PyBytes_Resize(&bytes, (Py_ssize_t)size) < 0)
        return NULL;
    return bytes;
}

PyDoc_STRVAR(compress_doc,
"compress(data, /)\n--\n\n"
"Return the KOBIC stream of the bytes-like object data, as one bytes object:\n"
"the 8-byte header, then the packets of each 512-byte block. It is the stream\n"
"that the kobic program writes for the same bytes.");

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
    if (bound == 0 || bound > PY_SSIZE_T_MAX) {
        PyBuffer_Release(&in);
        return PyErr_NoMemory();
    }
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
    if (check_version(in.buf, (size_t)in.len) < 0) {
        PyBuffer_Release(&in);
        return NULL;
    }
    if (result == KOBIC_CUT) {
        PyBuffer_Release(&in);
        set_error(result);
        return NULL;
    }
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
    if (result != KOBIC_OK) {
        set_error(result);
        return NULL;
    }
    return PyLong_FromUnsignedLongLong(size);
}

PyDoc_STRVAR(stream_version_doc,
"stream_version(data, /)\n--\n\n"
"Return the format version that the header of the KOBIC stream data names, as a\n"
"float, read as the decoder reads it (0.0 when the version text is not a\n"
"number). Only the first 8 bytes are looked at. The streams that compress()\n"
"writes name 0.1. Raises KobicError when data does not start with a KOBIC magic.");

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

/* An object's lock, taken without holding up the other threads. */
static void take(PyThread_type_lock lock)
{
    if (!PyThread_acquire_lock(lock, NOWAIT_LOCK)) {
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(lock, WAIT_LOCK);
        Py_END_ALLOW_THREADS
    }
}

/* Runs a streaming call over all of `in` and returns what it gave: with
 * limit < 0 as much as there is, in a bytes object grown as needed, else at
 * most limit bytes. *result is the call's last result. */
typedef kobic_result (*stream_call)(void *state, kobic_in *in, kobic_out *out, int last);

static PyObject *run_stream(stream_call call, void *state, kobic_in *in, Py_ssize_t first, Py_ssize_t limit,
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

static kobic_result encode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_encode_stream((kobic_encoder *)state, in, out, last);
}

static kobic_result decode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_decode_stream((kobic_decoder *)state, in, out, last);
}

/* KobicCompressor */

typedef struct {
    PyObject_HEAD
    kobic_encoder encoder;
    PyThread_type_lock lock;
    int flushed;
} Compressor;

static PyObject *compressor_new(PyTypeObject *type, PyObject *args, PyObject *kwargs)
{
    static char *keywords[] = {NULL};
    Compressor *self;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, ":KobicCompressor", keywords))
        return NULL;
    self = (Compressor *)type->tp_alloc(type, 0);
    if (self == NULL)
        return NULL;
    self->lock = PyThread_allocate_lock();
    if (self->lock == NULL) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    kobic_encoder_init(&self->encoder);
    return (PyObject *)self;
}

static void compressor_dealloc(PyObject *object)
{
    Compressor *self = (Compressor *)object;
    if (self->lock != NULL)
        PyThread_free_lock(self->lock);
    Py_TYPE(self)->tp_free(object);
}

PyDoc_STRVAR(compressor_compress_doc,
"compress($self, data, /)\n--\n\n"
"Give data (a bytes-like object) to the encoder, and return the part of the\n"
"stream that is ready: the header on the first call, then the packets of every\n"
"512-byte block completed. Up to 511 bytes wait for the rest of their block.");

static PyObject *compressor_compress(PyObject *object, PyObject *arg)
{
    Compressor *self = (Compressor *)object;
    Py_buffer data;
    kobic_in in;
    kobic_result result = KOBIC_OK;
    PyObject *out = NULL;
    size_t bound;
    if (PyObject_GetBuffer(arg, &data, PyBUF_SIMPLE) < 0)
        return NULL;
    in.src = data.buf;
    in.size = (size_t)data.len;
    in.pos = 0;
    take(self->lock);
    if (self->flushed) {
        PyErr_SetString(PyExc_ValueError, "the compressor has been flushed");
    } else {
        /* Room for the header and for every block that this data completes. */
        bound = kobic_encode_bound(in.size + 511);
        if (bound == 0 || bound > PY_SSIZE_T_MAX)
            PyErr_NoMemory();
        else
            out = run_stream(encode_call, &self->encoder, &in, (Py_ssize_t)bound, -1, 0, &result);
        if (out != NULL && result != KOBIC_OK) {
            Py_CLEAR(out);
            set_error(result);
        }
    }
    PyThread_release_lock(self->lock);
    PyBuffer_Release(&data);
    return out;
}

PyDoc_STRVAR(compressor_flush_doc,
"flush($self, /)\n--\n\n"
"End the stream: return its rest, the packets of the last, shorter block (and\n"
"the header, if compress() was never called). The compressor cannot be used\n"
"after it.");

static PyObject *compressor_flush(PyObject *object, PyObject *unused)
{
    Compressor *self = (Compressor *)object;
    kobic_in in = {NULL, 0, 0};
    kobic_result result = KOBIC_OK;
    PyObject *out = NULL;
    (void)unused;
    take(self->lock);
    if (self->flushed) {
        PyErr_SetString(PyExc_ValueError, "the compressor has been flushed");
    } else {
        self->flushed = 1;
        out = run_stream(encode_call, &self->encoder, &in, (Py_ssize_t)kobic_encode_bound(511), -1, 1, &result);
        if (out != NULL && result != KOBIC_OK) {
            Py_CLEAR(out);
            set_error(result);
        }
    }
    PyThread_release_lock(self->lock);
    return out;
}

static PyMethodDef compressor_methods[] = {
    {"compress", compressor_compress, METH_O, compressor_compress_doc},
    {"flush", compressor_flush, METH_NOARGS, compressor_flush_doc},
    {NULL, NULL, 0, NULL},
};

PyDoc_STRVAR(compressor_doc,
"KobicCompressor()\n--\n\n"
"An encoder for data given in pieces, in fixed memory. However the data is\n"
"split, the outputs of compress() and then flush(), joined, are exactly\n"
"compress() of all the data at once.");

static PyTypeObject compressor_type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kobic.KobicCompressor",
    .tp_basicsize = sizeof(Compressor),
    .tp_dealloc = compressor_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = compressor_doc,
    .tp_methods = compressor_methods,
    .tp_new = compressor_new,
};

/* KobicDecompressor */

typedef struct {
    PyObject_HEAD
    kobic_decoder decoder;
    PyThread_type_lock lock;
    unsigned char header[8];  /* the stream's first bytes, for its version */
    size_t header_size;
    int version_checked;
    const char *held;         /* input not yet taken, when output was limited: */
    size_t held_start;        /* held_size bytes from held + held_start, */
    size_t held_size;
    PyObject *held_bytes;     /* in this bytes object, */
    char *held_copy;          /* or in this copy of our own */
    int needs_input;
    int eof;
} Decompressor;

static PyObject *decompressor_new(PyTypeObject *type, PyObject *args, PyObject *kwargs)
{
    static char *keywords[] = {NULL};
    Decompressor *self;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, ":KobicDecompressor", keywords))
        return NULL;
    self = (Decompressor *)type->tp_alloc(type, 0);
    if (self == NULL)
        return NULL;
    self->lock = PyThread_allocate_lock();
    if (self->lock == NULL) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    kobic_decoder_init(&self->decoder);
    self->needs_input = 1;
    return (PyObject *)self;
}

static void drop_held(Decompressor *self)
{
    Py_CLEAR(self->held_bytes);
    PyMem_Free(self->held_copy);
    self->held_copy = NULL;
    self->held = NULL;
    self->held_start = 0;
    self->held_size = 0;
}

static void decompressor_dealloc(PyObject *object)
{
    Decompressor *self = (Decompressor *)object;
    if (self->lock != NULL)
        PyThread_free_lock(self->lock);
    drop_held(self);
    Py_TYPE(self)->tp_free(object);
}

/* Keeps the header's bytes as they pass, and warns once about its version as
 * soon as all 8 are in, or at the end (`last`) with as many as there are. */
static int note_header(Decompressor *self, const unsigned char *data, size_t size, int last)
{
    const size_t room = sizeof self->header - self->header_size;
    const size_t n = size < room ? size : room;
    if (n > 0)
        memcpy(self->header + self->header_size, data, n);
    self->header_size += n;
    if (self->version_checked || (self->header_size < sizeof self->header && !last))
        return 0;
    self->version_checked = 1;
    return check_version(self->header, self->header_size);
}

/* Runs the decoder over the held input then `data`, keeps what it did not
 * take, and returns its output (at most limit bytes when limit >= 0). */
static PyObject *decompressor_run(Decompressor *self, const Py_buffer *data, Py_ssize_t limit, int last,
                                  Py_buffer *into)
{
    const size_t size = data != NULL ? (size_t)data->len : 0;
    kobic_in in = {size > 0 ? data->buf : NULL, size, 0};
    kobic_result result = KOBIC_OK;
    PyObject *out;
    if (self->held_size > 0 && size > 0) {
        char *joined;
        const size_t joined_size = self->held_size + size;
        if (size > SIZE_MAX - self->held_size || (joined = PyMem_Malloc(joined_size)) == NULL)
            return PyErr_NoMemory();
        memcpy(joined, self->held + self->held_start, self->held_size);
        memcpy(joined + self->held_size, data->buf, size);
        drop_held(self);
        self->held = self->held_copy = joined;
        self->held_size = joined_size;
    }
    if (self->held_size > 0) {
        in.src = self->held + self->held_start;
        in.size = self->held_size;
    }
    if (into != NULL) {
        kobic_out room = {into->buf, (size_t)into->len, 0};
        Py_BEGIN_ALLOW_THREADS
        result = kobic_decode_stream(&self->decoder, &in, &room, last);
        Py_END_ALLOW_THREADS
        out = PyLong_FromSize_t(room.pos);
    } else {
        out = run_stream(decode_call, &self->decoder, &in, FIRST_PIECE, limit, last, &result);
    }
    if (out != NULL && result != KOBIC_OK && result != KOBIC_OUTPUT_FULL) {
        Py_CLEAR(out);
        set_error(result);
    }
    /* The input not taken, kept for the next call: a bytes object by a
     * reference, as it cannot change, anything else as a copy. */
    if (self->held_size > 0) {
        self->held_start += in.pos;
        self->held_size -= in.pos;
        if (self->held_size == 0)
            drop_held(self);
    } else if (in.pos < in.size) {
        if (data->obj != NULL && PyBytes_CheckExact(data->obj)) {
            self->held_bytes = Py_NewRef(data->obj);
            self->held = data->buf;
        } else {
            char *copy = PyMem_Malloc(in.size);
            if (copy == NULL) {
                Py_XDECREF(out);
                return PyErr_NoMemory();
            }
            memcpy(copy, data->buf, in.size);
            self->held = self->held_copy = copy;
        }
        self->held_start = in.pos;
        self->held_size = in.size - in.pos;
    }
    self->needs_input = result == KOBIC_OK;
    return out;
}

PyDoc_STRVAR(decompressor_decompress_doc,
"decompress($self, /, data, max_length=-1)\n--\n\n"
"Give data, the next piece of a KOBIC stream, to the decoder and return the\n"
"bytes decoded so far: all of them when max_length is negative, else at most\n"
"max_length, keeping the rest of the input for the next call (needs_input is\n"
"then False until it has all been given; call with b\"\" to go on).\n\n"
"Raises KobicError as soon as the header's magic differs. The stream has no end\n"
"marker: call flush() once all of it has been given.");

static PyObject *decompressor_decompress(PyObject *object, PyObject *args, PyObject *kwargs)
{
    Decompressor *self = (Decompressor *)object;
    static char *keywords[] = {"data", "max_length", NULL};
    Py_buffer data;
    Py_ssize_t max_length = -1;
    PyObject *out = NULL;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|n:decompress", keywords, &data, &max_length))
        return NULL;
    take(self->lock);
    if (self->eof)
        PyErr_SetString(PyExc_EOFError, "the stream has been ended by flush()");
    else if (note_header(self, data.buf, (size_t)data.len, 0) == 0)
        out = decompressor_run(self, &data, max_length < 0 ? -1 : max_length, 0, NULL);
    PyThread_release_lock(self->lock);
    PyBuffer_Release(&data);
    return out;
}

PyDoc_STRVAR(decompressor_decompress_into_doc,
"_decompress_into($self, data, buffer, /)\n--\n\n"
"decompress(data, len(buffer)) written into the writable buffer instead of a new\n"
"bytes object; returns how many bytes it wrote. KobicFile reads through it.");

static PyObject *decompressor_decompress_into(PyObject *object, PyObject *args)
{
    Decompressor *self = (Decompressor *)object;
    Py_buffer data, into;
    PyObject *out = NULL;
    if (!PyArg_ParseTuple(args, "y*w*:_decompress_into", &data, &into))
        return NULL;
    take(self->lock);
    if (self->eof)
        PyErr_SetString(PyExc_EOFError, "the stream has been ended by flush()");
    else if (note_header(self, data.buf, (size_t)data.len, 0) == 0)
        out = decompressor_run(self, &data, into.len, 0, &into);
    PyThread_release_lock(self->lock);
    PyBuffer_Release(&into);
    PyBuffer_Release(&data);
    return out;
}

PyDoc_STRVAR(decompressor_flush_doc,
"flush($self, /)\n--\n\n"
"Say that the stream has ended, and return the rest of its bytes. A KOBIC stream\n"
"has no end marker, so a cut can be told only here: raises EOFError when the\n"
"stream ends inside a packet, and KobicError when it was too short to hold a\n"
"KOBIC magic. Afterwards eof is True and the decompressor cannot be used.");

static PyObject *decompressor_flush(PyObject *object, PyObject *unused)
{
    Decompressor *self = (Decompressor *)object;
    PyObject *out = NULL;
    (void)unused;
    take(self->lock);
    if (self->eof) {
        PyErr_SetString(PyExc_EOFError, "the stream has been ended by flush()");
    } else {
        self->eof = 1;
        if (note_header(self, NULL, 0, 1) == 0)
            out = decompressor_run(self, NULL, -1, 1, NULL);
        self->needs_input = 0;
    }
    PyThread_release_lock(self->lock);
    return out;
}

static PyObject *decompressor_needs_input(PyObject *object, void *closure)
{
    (void)closure;
    return PyBool_FromLong(((Decompressor *)object)->needs_input);
}

static PyObject *decompressor_eof(PyObject *object, void *closure)
{
    (void)closure;
    return PyBool_FromLong(((Decompressor *)object)->eof);
}

static PyMethodDef decompressor_methods[] = {
    {"decompress", (PyCFunction)(void (*)(void))decompressor_decompress, METH_VARARGS | METH_KEYWORDS,
     decompressor_decompress_doc},
    {"_decompress_into", decompressor_decompress_into, METH_VARARGS, decompressor_decompress_into_doc},
    {"flush", decompressor_flush, METH_NOARGS, decompressor_flush_doc},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef decompressor_getset[] = {
    {"needs_input", decompressor_needs_input, NULL,
     "False while the decoder holds input or output that max_length kept back: call\n"
     "decompress(b\"\") for it before giving more.", NULL},
    {"eof", decompressor_eof, NULL, "True once flush() has ended the stream.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

PyDoc_STRVAR(decompressor_doc,
"KobicDecompressor()\n--\n\n"
"A decoder for a KOBIC stream given in pieces, in fixed memory (but for the\n"
"input that max_length keeps back). However the stream is split, the outputs of\n"
"decompress() and then flush(), joined, are exactly decompress() of the whole.\n"
"A header that names another format version draws a UserWarning once 8 bytes\n"
"are in.");

static PyTypeObject decompressor_type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kobic.KobicDecompressor",
    .tp_basicsize = sizeof(Decompressor),
    .tp_dealloc = decompressor_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = decompressor_doc,
    .tp_methods = decompressor_methods,
    .tp_getset = decompressor_getset,
    .tp_new = decompressor_new,
};

/* The module */

static PyMethodDef module_methods[] = {
    {"compress", kobic_compress, METH_O, compress_doc},
    {"decompress", kobic_decompress, METH_O, decompress_doc},
    {"decoded_size", kobic_decoded_size_py, METH_O, decoded_size_doc},
    {"stream_version", kobic_stream_version_py, METH_O, stream_version_doc},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "kobic._kobic", "libkobic's calls; use the kobic package.", -1, module_methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__kobic(void)
{
    PyObject *module;
    if (PyType_Ready(&compressor_type) < 0 || PyType_Ready(&decompressor_type) < 0)
        return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL)
        return NULL;
    kobic_error = PyErr_NewExceptionWithDoc(
        "kobic.KobicError",
        "Raised for data that is not a KOBIC stream: it is shorter than the 5 bytes of\n"
        "the magic, or they differ. A ValueError, with the library's text.",
        PyExc_ValueError, NULL);
    if (kobic_error == NULL || PyModule_AddObjectRef(module, "KobicError", kobic_error) < 0 ||
        PyModule_AddObjectRef(module, "KobicCompressor", (PyObject *)&compressor_type) < 0 ||
        PyModule_AddObjectRef(module, "KobicDecompressor", (PyObject *)&decompressor_type) < 0 ||
        PyModule_AddStringConstant(module, "__version__", kobic_version()) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
