// BdD_Menu_Lock: whether a menu is locked, that is listed in table MENULOCK.
//
//   BdD_Menu_Lock locks;
//   locks.open(databaseDirectory);
//   if (locks.isLock("TELECODAGE_BSI")) { /* the menu is locked */ }
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_MENU_LOCK_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_MENU_LOCK_H_

#include <string>

#include "Requete_BdD.h"

class BdD_Menu_Lock : public Requete_BdD {
 public:
  // SELECT NAME FROM MENULOCK WHERE NAME = '<p_sMenu>'
  // One row or more: 1 (a name listed twice is still one listing). No row:
  // 0. A closed instance, no query object or a query that did not run also
  // give 0; the traces tell the cases apart: "BdD_Menu_Lock::isLock\n", then
  // "erreur1\n" (closed), "erreur2\n" (no query object), "Menu Locke\n"
  // (listed), "Menu non Locke\n" (not listed), or nothing more (not run).
  VANTOREL_API int isLock(const std::string& p_sMenu);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_MENU_LOCK_H_
