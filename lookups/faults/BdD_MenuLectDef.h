// BdD_MenuLectDef: the fault-reading menu of an ECU of a vehicle (table
// MENU_DEF). Where the vehicle and ECU have several rows, the engine type
// narrows them, and failing that the generic row (empty TYPEMOTEUR).
//
//   BdD_MenuLectDef menus;
//   menus.open(databaseDirectory);
//   std::string menu;
//   if (menus.getNomMenu("A71", "INJ", "DV6", menu)) { /* menu: LECTDEF_INJ_DIESEL */ }
//
// Keys are compared as given (single quotes doubled, nothing trimmed).
#ifndef VANTOREL_LOOKUPS_FAULTS_BDD_MENULECTDEF_H_
#define VANTOREL_LOOKUPS_FAULTS_BDD_MENULECTDEF_H_

#include <string>

#include "Requete_BdD.h"

class BdD_MenuLectDef : public Requete_BdD {
 public:
  // Runs, on one query object, as far as needed:
  //   SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = '<p_sNomInterne>' AND CALCULO = '<p_sCalculo>'
  // exactly one row: its MENU (whatever its engine type); no row: failure;
  // two or more: the same text followed by
  //   AND TYPEMOTEUR = '<p_sTypeMoteur>'
  // exactly one row: its MENU; else the same text followed by
  //   AND TYPEMOTEUR = ''
  // exactly one row: its MENU; else failure. A query that does not run ends
  // the call as a failure.
  // Found: p_sMenu = MENU, 1. Failure: p_sMenu = "", 0. Closed instance or
  // no query object: 0, p_sMenu unchanged.
  // Traces "BdD_MenuLectDef::getNomMenu\n", then "erreur1\n" (closed) or
  // "erreur2\n" (no query object), or "resultat :", the menu, "\n" when
  // found, or "resultat: '", "", "'\n" after a failure.
  VANTOREL_API int getNomMenu(const std::string& p_sNomInterne, const std::string& p_sCalculo,
                              const std::string& p_sTypeMoteur, std::string& p_sMenu);
};

#endif  // VANTOREL_LOOKUPS_FAULTS_BDD_MENULECTDEF_H_
