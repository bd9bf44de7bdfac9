/*
 * Stand-in for the platform's relocation library. get_relocated_dir answers
 * from the mapping file named by the environment variable VURELOCATIONS_MAP,
 * read at every call. Each line of the file is one of:
 *   name=directory   name is relocated to directory
 *   name!            the lookup of name fails
 * Names not listed (or no mapping file) are not relocated.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/*
 * Writes the directory of name into buffer (size bytes; the text is cut to size
 * bytes and then carries no NUL). Returns its length when relocated, 0 when not,
 * -1 when the lookup fails.
 */
__attribute__((visibility("default"))) int get_relocated_dir(const char* name, char* buffer,
                                                             size_t size) {
    const char* mapPath = getenv("VURELOCATIONS_MAP");
    FILE* map = mapPath != NULL ? fopen(mapPath, "r") : NULL;
    if (map == NULL) return 0;
    const size_t nameLength = strlen(name);
    char line[1024];
    int result = 0;
    while (fgets(line, sizeof line, map) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        if (strncmp(line, name, nameLength) != 0) continue;
        const char* rest = line + nameLength;
        if (strcmp(rest, "!") == 0) {
            result = -1;
            break;
        }
        if (rest[0] != '=') continue;
        const size_t length = strlen(rest + 1);
        memcpy(buffer, rest + 1, length < size ? length + 1 : size);
        result = (int)length;
        break;
    }
    fclose(map);
    return result;
}
