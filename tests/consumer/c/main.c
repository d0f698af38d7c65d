/* A C program built against an installed prefix (find_package or
 * pkg-config): builds a package holding a class through the model interface
 * library, finds the class by name and prints its qualified name. */
#include <stdio.h>
#include <string.h>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"

int main(void) {
  enum { EXTENT = 1, PUBLIC = 0 };
  int shop = initModelPackage(EXTENT);
  ModelPackage_construct(shop, "Shop", "", 0, 0, 0, PUBLIC);
  int item = initModelClass(EXTENT);
  ModelClass_construct(item, "Item", "", 0, 0, 0, PUBLIC, 0);
  ModelNamespace_add_contents(shop, item, -1);

  int found = ModelNamespace_lookupElement(shop, "Item");
  char* name = ModelModelElement_get_qualifiedName(found);
  int ok = found == item && name != NULL && strcmp(name, "Shop::Item") == 0;
  printf("C consumer: lookupElement(Shop, \"Item\") = %s, last rejection: \"%s\"\n",
         name ? name : "(none)", ModelRepository_lastRejection());
  destructString(name);
  return ok ? 0 : 1;
}
