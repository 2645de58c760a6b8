/* KobicDecompressor: the library's streaming decoder, for a stream given in
 * pieces, with the input that a limited output leaves behind kept for the next
 * call. */
#include "module.h"

#include <string.h>

/* A streaming call's first output piece: grown by doubling while the library
 * has more to give. */
#define FIRST_PIECE ((Py_ssize_t)1 << 16)

/* Gives the library's decoder the stream_call signature that run_stream takes; the direct call for
   a caller's buffer in decompressor_run does not need it. */
static kobic_result decode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_decode_stream((kobic_decoder *)state, in, out, last);
}

/* The decoder with the input it has not yet taken. When held_size is above 0, held points into
   memory owned by exactly one of held_bytes and held_copy; when it is 0, nothing is owned. The
   lock covers the decoder and the held fields, since the interpreter lock is released while the
   library runs. */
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
    /* The zeroed memory from tp_alloc means no held input, no header bytes and a NULL lock, which
       is what lets the deallocator run on an object whose lock could not be made. */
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

/* Frees whichever owner there is and returns to the state of no held input. It may be called when
   nothing is held, as Py_CLEAR and PyMem_Free both accept NULL. */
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
    /* Only what still fits is copied. With 5 bytes kept and 10 arriving, room is 3, n is 3 and the
       header is full; from then on room is 0 and later data is passed over. */
    const size_t room = sizeof self->header - self->header_size;
    const size_t n = size < room ? size : room;
    /* flush() passes NULL with size 0, which memcpy must not be given. */
    if (n > 0)
        memcpy(self->header + self->header_size, data, n);
    self->header_size += n;
    if (self->version_checked || (self->header_size < sizeof self->header && !last))
        return 0;
    /* Marked before the warning is given, so it comes at most once. If the warning is turned into
       an exception, the caller skips the decoder for that data; giving the same data again then
       goes on to decode it, as the header is already full. */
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
    /* The library reads one contiguous input, so held bytes and new ones are joined in order. With
       3 bytes held and 10 new ones, joined has 13 and held_start goes back to 0. */
    if (self->held_size > 0 && size > 0) {
        char *joined;
        const size_t joined_size = self->held_size + size;
        /* joined_size may have wrapped round, so the subtraction is tested first and the wrapped
           size never reaches the allocator. */
        if (size > SIZE_MAX - self->held_size || (joined = PyMem_Malloc(joined_size)) == NULL)
            return PyErr_NoMemory();
        memcpy(joined, self->held + self->held_start, self->held_size);
        memcpy(joined + self->held_size, data->buf, size);
        /* Only after both copies, because held points into the memory that this frees. */
        drop_held(self);
        self->held = self->held_copy = joined;
        self->held_size = joined_size;
    }
    /* Reached with held input alone or with the joined copy just made; either way all the input is
       now behind held, and in must be pointed there instead of at data. */
    if (self->held_size > 0) {
        in.src = self->held + self->held_start;
        in.size = self->held_size;
    }
    /* With a caller's buffer the decoder writes straight into it, once and without growing, and
       the Python result is the count of bytes written instead of a bytes object. */
    if (into != NULL) {
        kobic_out room = {into->buf, (size_t)into->len, 0};
        Py_BEGIN_ALLOW_THREADS
        result = kobic_decode_stream(&self->decoder, &in, &room, last);
        Py_END_ALLOW_THREADS
        out = PyLong_FromSize_t(room.pos);
    } else {
        out = run_stream(decode_call, &self->decoder, &in, FIRST_PIECE, limit, last, &result);
    }
    /* KOBIC_OUTPUT_FULL is no failure here: it means that the limit or the caller's buffer stopped
       the decoder with more to come. */
    if (out != NULL && result != KOBIC_OK && result != KOBIC_OUTPUT_FULL) {
        Py_CLEAR(out);
        set_error(result);
    }
    /* The input not taken, kept for the next call: a bytes object by a
     * reference, as it cannot change, anything else as a copy. */
    if (self->held_size > 0) {
        /* Start and size move together, so the end of the held bytes stays put: of 13 held from 0,
           taking 9 leaves 4 from 9. Nothing is moved in memory, and the owner is freed once the
           size reaches 0. */
        self->held_start += in.pos;
        self->held_size -= in.pos;
        if (self->held_size == 0)
            drop_held(self);
    } else if (in.pos < in.size) {
        /* Only an exact bytes object is shared. A bytearray or another writable buffer could be
           changed or freed by its owner after this call returns, and a subclass of bytes is copied
           too. */
        if (data->obj != NULL && PyBytes_CheckExact(data->obj)) {
            self->held_bytes = Py_NewRef(data->obj);
            self->held = data->buf;
        } else {
            /* The whole input is copied, including the part already taken, so that in.pos is the
               right held_start for the shared and the copied case alike. */
            char *copy = PyMem_Malloc(in.size);
            if (copy == NULL) {
                /* out is NULL here if the decoder failed, hence the X form. */
                Py_XDECREF(out);
                return PyErr_NoMemory();
            }
            memcpy(copy, data->buf, in.size);
            self->held = self->held_copy = copy;
        }
        self->held_start = in.pos;
        self->held_size = in.size - in.pos;
    }
    /* False whenever the output was full, even if no input is held, since the decoder itself may
       still have bytes to give. */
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
    /* eof is tested under the lock, so a flush() in another thread cannot end the stream between
       the test and the decoding. */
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
    /* Both buffers stay acquired until the decoder is done, which keeps a bytearray from being
       resized while the library writes into it without the interpreter lock. */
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
        /* Set first, so the stream counts as ended even when the rest turns out to be cut or not
           KOBIC. */
        self->eof = 1;
        /* A stream of fewer than 8 bytes has not had its version looked at yet; last = 1 makes
           that happen now. The NULL data then leaves the decoder with the held input, if there is
           any, and no limit on the output. */
        if (note_header(self, NULL, 0, 1) == 0)
            out = decompressor_run(self, NULL, -1, 1, NULL);
        /* Overrides what decompressor_run stored, which is true after a successful end. */
        self->needs_input = 0;
    }
    PyThread_release_lock(self->lock);
    return out;
}

static PyObject *decompressor_needs_input(PyObject *object, void *closure)
{
    (void)closure;
    /* Read without the object's lock: the field changes only while the interpreter lock is held,
       so during another thread's call this gives the value from before it. */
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

/* The type takes no part in cyclic garbage collection. It needs none, as the one Python object it
   can own is an exact bytes object, which cannot refer back to it; a field for arbitrary objects
   would change that. */
PyTypeObject decompressor_type = {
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
