/*
 * vuDavuv3710_aux: saving, restoring, exporting and importing the attribute
 * configuration of an IVI session of the vuDavuv3710 driver.
 *
 * The driver calls these functions; applications reach them through the
 * driver's own entry points. Every function returns an IVI status: 0 on
 * success, a negative code on failure (the export to a buffer may also return
 * a positive size, see there). On failure the IVI error information of the
 * session (or of session 0, where told) holds the same code and its text.
 *
 * Status codes common to the data functions (all but Initialize and Close):
 *   0xBFFA1190  the session was never initialised here, or was closed
 *               (error information on vi)
 *   the IVI engine's code when the session cannot be locked, for example an
 *               invalid handle (error information on session 0)
 *   0xBFFA0056  memory exhausted;  0xBFFA0000  internal software error
 *
 * Fork handlers: a function called from a fork handler while the library is
 * held for the fork (a pthread_atfork handler registered before the library
 * was loaded, by the program or by a library initialised before it: its
 * prepare handler, or its parent or child handler) returns at once
 *   0xBFFA403B  "A function of the auxiliary library (attribute
 *               configuration) was called from a fork handler while the
 *               auxiliary library is held for the fork ..."
 * having done nothing: no output written, no error information recorded.
 * Handlers registered after the library was loaded call it freely.
 */
#ifndef VUDAVUV3710_AUX_H
#define VUDAVUV3710_AUX_H

#include "ivi.h"
#include "vuStatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares vi for the functions below: reads the session's language,
 * resource name, option string and product code and builds its import/export
 * state. A second call on an initialised vi returns 0 and keeps the first
 * state. Failures (an engine read, a resource name the locale cannot convert
 * to UTF-8: -52027) are reported on session 0. */
VU_EXPORT ViStatus vuDavuv3710_aux_Initialize(ViSession vi);

/* Forgets vi's state; a call still running on vi finishes first on its own
 * reference. 0xBFFA1190 (reported on session 0) when vi is not initialised. */
VU_EXPORT ViStatus vuDavuv3710_aux_Close(ViSession vi);

/* Keeps a snapshot of vi's user-set attributes in memory, replacing the
 * previous one only on success. */
VU_EXPORT ViStatus vuDavuv3710_aux_SaveAttributes(ViSession vi);

/* Sets the attributes of the last snapshot again; others keep their values.
 * 0xBFFA87B6 before any save. */
VU_EXPORT ViStatus vuDavuv3710_aux_RestoreAttributes(ViSession vi);

/* Writes vi's configuration document into configuration (size bytes).
 * size 0: returns the needed size (text length + 1), writes nothing.
 * size >= needed: copies the text and its NUL, returns 0.
 * 0 < size < needed: 0xBFFA87B5, the buffer untouched.
 * size < 0, or a null configuration with a positive size: 0xBFFA0010. */
VU_EXPORT ViInt32 vuDavuv3710_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                     ViChar configuration[]);

/* Sets the attributes of the document in the first size bytes of
 * configuration (the text may end in its NUL). The whole document is read and
 * checked before the first attribute is set: a refused document leaves the
 * session as it was. The check is of the document's form, model, attribute
 * ids and channels, not of its values against the session's ranges: a value
 * the session cannot use (a vertical range of 0, say) is set as a direct set
 * of it is, and the reads and the initiate that need it then fail until it
 * is set again. A value the session refuses when it is set (a setting that
 * cannot change while an acquisition is in progress, a text the current
 * locale cannot convert) ends the import with that status, every attribute
 * put back as it was before the import: an import sets all or nothing. An
 * acquisition initiated before the import is kept where every setting ends
 * with the value in force it had then (an import refused with every
 * attribute put back, or one of the settings in force); one that changes a
 * setting the acquisition depends on discards it, as a direct set does.
 * Where an attribute could not be put back, the error text says so, with
 * their number, before the failure's own text, and an acquisition that
 * depends on such a setting is discarded.
 * size < 0 or a null configuration: 0xBFFA0010; text that
 * is not JSON: 0xBFFA87B6; a document the schema rejects: 0xBFFA87B7; a
 * document of an incompatible model or format: 0xBFFA87B4 / 0xBFFA87B3 /
 * 0xBFFA87B0 / 0xBFFA87B2; an attribute vi does not export: 0xBFFA000C or
 * 0xBFFA0020 (nothing set then). */
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                      const ViChar configuration[]);

/* Writes vi's configuration document to filePath, replacing the file only once
 * the document is complete and on disk: an export that fails, or a process
 * that dies during it, leaves the previous file as it was.
 *   filePath  a regular file or a path where none exists yet. A symbolic link
 *             stays and the file it names is replaced, except a link in a
 *             folder that everyone may write to and that has the sticky bit
 *             (such as /tmp) whose owner is neither this process's effective
 *             user nor the folder's owner: it is refused, whatever the
 *             system's fs.protected_symlinks, before anything is created.
 *             This rule concerns the file's own name: a folder link in the
 *             path is followed as the kernel follows it.
 * What the path names is examined without being opened: a FIFO or device is
 * refused without its other end or its driver noticing. The path is looked
 * at once: the new file is made in the folder found then and replaces only
 * the file found there, or takes only a name still free where there was
 * none; a name that another process changes meanwhile (a file renamed over
 * it, removed or made) is left as it is, and the export refused with a
 * sentence that says so. The name is looked at once more just before the
 * rename: a file renamed over it between that look and the rename is
 * replaced all the same (a small window). On a filesystem with neither a
 * rename that replaces nothing nor hard links (some FUSE filesystems) a new
 * name is likewise found free just before a plain rename, and a file made
 * under it in between is replaced. Of two exports to one file at once (from
 * threads or processes) one may be refused with that sentence; the file is
 * then the other's whole document. Where /proc is not mounted, the old
 * file's ACL and attributes are read through the file opened anew by its
 * name, without waiting: a FIFO or device swapped in within that small
 * window is opened (a FIFO's waiting writer is released), and the export is
 * refused with the sentence that the name no longer names the file examined.
 * The file is replaced by a new one (a new inode: other hard links keep the
 * old content) made in the same folder, so that folder must allow this
 * process to create a file. The new file keeps the old one's mode, access ACL
 * and user.* extended attributes, and its owner and group (a file whose owner
 * or group this process may not give a file is refused rather than taken
 * over); a file without an access ACL gives one without, whatever default ACL
 * the folder has; other extended attributes (security labels among them) are
 * not kept. A new file gets 0666 less the umask (or the folder's default
 * ACL). Every name the filesystem accepts (up to 255 bytes) can be written.
 * The temporary files that crashed exports of this process's effective user
 * left in the folder (named .vuDavuv3710_aux-<16 hex digits>.tmp) are
 * removed; those of other users stay, so one that a privileged export had
 * already given to the target's owner stays until that owner's next export in
 * the folder.
 * A link of /proc (/proc/self/fd/N, and /dev/stdout or /dev/stdin, which
 * lead there) is followed as the kernel follows it, never by its text: where
 * it leads to a file that no name leads to (a removed file, a memfd), the
 * document is written into that very file in place, through the link opened
 * for writing and truncated, and nothing is made in any folder (a failed
 * export leaves that file incomplete); where it leads to a named file, that
 * file is replaced by a new one as above, so that a program run as
 * `prog >> run.log` that exports to /dev/stdout replaces run.log whole (its
 * earlier lines are lost) and its later output goes to the old, removed file.
 * A null path: 0xBFFA0010. 0xBFFA0004, with the reason in the error text (a
 * sentence that says why first, then the system's text of the failing call)
 * beside the path: a path that is not a regular file; a file that cannot be
 * written (the system's reason, a read-only file system among them); a
 * folder that does not exist; a folder in which this process may not create
 * a file (even where the file itself is writable); another user's file in a
 * folder with the sticky bit (world-writable folders such as /tmp) that this
 * process may not replace; a symbolic link refused as above; a name changed
 * meanwhile as above (on a filesystem that answers for a file by its name,
 * FUSE, also an old file that the look, the check that it may be written or
 * the read of its attributes finds no more because another file was renamed
 * over its name); an owner or group that cannot be kept; an ACL or
 * extended attribute that cannot be carried over (named); a file that is a
 * mount point (a file bind-mounted over it: it cannot be replaced); a link
 * of /proc that leads nowhere (a descriptor not open: the system's text);
 * and a system call that fails while the new file (or the file written in
 * place) is written or renamed. */
VU_EXPORT ViStatus vuDavuv3710_aux_ExportAttributeConfigurationFile(ViSession vi,
                                                                    ViConstString filePath);

/* Imports the document in filePath (codes as for the buffer import); the
 * whole file is read and checked before the first attribute is set.
 *   filePath  a readable regular file of at most 16 MiB (16777216 bytes). A
 *             symbolic link is followed as the export follows it: a link in
 *             a folder that everyone may write to and that has the sticky bit
 *             whose owner is neither this process's effective user nor the
 *             folder's owner is refused with the export's sentence, whatever
 *             the system's fs.protected_symlinks (a folder link in the path
 *             is followed as the kernel follows it).
 * The path is looked at without opening what it names, and the regular file
 * found is the file read: a name that an export (or any rename of a whole
 * file) replaces meanwhile reads as one whole document, the old or the new.
 * Where a look or the opening finds nothing there (ENOENT or ESTALE, for the
 * name or for the status of the file the look opened), the path is looked at
 * again: 8 looks in all at most. A filesystem that answers for a file by its
 * name (FUSE filesystems such as bindfs or encfs) can neither open nor take
 * the status of the file looked at once another was renamed over its name:
 * there a name that is renamed over again and again may still be refused
 * after those looks, with 0xBFFA0003 and the sentence that the file looked
 * at could not be opened (import again). A link of /proc (/proc/self/fd/N,
 * and /dev/stdin, which leads there) is followed as the kernel follows it,
 * never by its text: the regular file it leads to is read from its start,
 * also one that no name leads to (a removed file, a memfd, the removed file
 * in which a shell keeps a large here-document). Where /proc is not
 * mounted the file is opened anew by its name, without waiting, and its type
 * checked on the open descriptor: the regular file the name names by then is
 * read (one whole document where whole files are renamed over it), and a
 * FIFO or device swapped in within that small window is opened (a FIFO's
 * waiting writer is released) before it is refused.
 * A null path: 0xBFFA0010; a missing, unreadable or not regular file:
 * 0xBFFA0003 (a FIFO or device is refused without being opened, as is the
 * pipe or socket that /dev/stdin or /proc/self/fd/N stands for); a link
 * refused as above: 0xBFFA0003 with the sentence; a file found at a look
 * and at every look after it replaced or removed before it was opened:
 * 0xBFFA0003 with the sentence that says so; a larger file: 0xBFFA0003
 * before anything is read, the error text saying so with the limit as
 * "Maximum Value"; a read error: 0xBFFA0003 with the system's reason. */
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFile(ViSession vi,
                                                                    ViConstString filePath);

/* A caller's function that resets vi's attributes before an import sets
 * them (the driver's vuDavuv3710_ResetAllAttributes); it returns an IVI
 * status and records its own error information on failure. */
typedef ViStatus (*vuDavuv3710_aux_ResetFunction)(ViSession vi);

/* As the buffer and file imports above, with reset(vi) called (under vi's
 * session lock) once the whole document has been read and checked, just
 * before the first attribute is set: a document that cannot be read or is
 * refused calls no reset and leaves every setting as it was. A negative
 * status of reset ends the import with that status and its error
 * information, nothing set, and every attribute the reset had changed put
 * back; a set that fails after the reset puts back every attribute as it was
 * before the reset. Whatever reset writes, also an attribute the user never
 * set: the value of every attribute the user may read and write, on every
 * channel (but the IVI engine's session options: range check, caching,
 * simulation and the like), is taken before reset runs, and on failure each
 * one that reads otherwise is written back with that value, marked as set by
 * the user only where it was (so the acquisition initiated before is kept as
 * by the imports above); one that cannot be read then is only given back to
 * the engine where it is marked as set by the user by then. A warning of
 * reset is returned when the import then succeeds. A null reset imports
 * without one. */
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
    ViSession vi, ViInt32 size, const ViChar configuration[], vuDavuv3710_aux_ResetFunction reset);
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(
    ViSession vi, ViConstString filePath, vuDavuv3710_aux_ResetFunction reset);

/* A caller's visit of one attribute instance its reset will change: id and
 * channel ("" for an attribute without channels). A negative status ends
 * the walk with it. */
typedef ViStatus (*vuDavuv3710_aux_InstanceVisit)(void* context, ViAttr id, ViConstString channel);

/* A caller's walk beside its reset: calls visit(context, ...) once for each
 * attribute instance the reset that follows will change, and changes
 * nothing itself; it returns an IVI status (the first negative status of
 * visit, or its own, recorded in vi's error information). */
typedef ViStatus (*vuDavuv3710_aux_UserSettingsWalk)(ViSession vi, vuDavuv3710_aux_InstanceVisit visit,
                                                     void* context);

/* As the two imports above, for a reset of the user's settings that hands
 * over its own walk (the driver's imports pass theirs here): once the whole
 * document has been read and checked, walk(vi, ...) is called (under vi's
 * session lock, just before reset), the value of every instance it names is
 * taken, each one as set by the user (engine options such as the cache
 * included: which is all such a reset can change), and then reset(vi) is
 * called. No other attribute is read before reset (a read the driver
 * refuses costs it the making of an error text). On failure each instance
 * named is put back as above, and so is every instance the import set
 * (given back to the engine where the user had not set it); an attribute
 * that reset wrote beyond those named is not put back: pass such a reset to
 * the imports above. A negative status of walk ends the import with that
 * status, nothing changed. A null walk takes the values of the exportable
 * instances the user set instead (the engine's session options are none of
 * them).
 *   vi, size, configuration, filePath  as for the buffer and file imports
 *   walk   the walk of reset, called as above
 *   reset  the caller's reset of the user's settings, called as above; null
 *          imports without one (as the imports without a reset; walk is not
 *          called)
 * Status codes: those of the buffer and file imports; a negative status of
 * walk or reset ends the import with that status, and a warning of reset is
 * returned when the import then succeeds. */
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset(
    ViSession vi, ViInt32 size, const ViChar configuration[], vuDavuv3710_aux_UserSettingsWalk walk,
    vuDavuv3710_aux_ResetFunction reset);
VU_EXPORT ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFileAfterUserReset(
    ViSession vi, ViConstString filePath, vuDavuv3710_aux_UserSettingsWalk walk,
    vuDavuv3710_aux_ResetFunction reset);

#ifdef __cplusplus
}
#endif

#endif /* VUDAVUV3710_AUX_H */
