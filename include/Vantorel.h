// Vantorel: read-only lookups on engine databases.
//
//   #include "Vantorel.h"   // link the CMake target Vantorel
//
//   BdD_Bureau bureau;
//   std::string name;
//   if (bureau.open("") && bureau.getVehicule("0A", name)) { /* name of vehicle 0A */ }
//
// Brings in every exported lookup class, the connection they derive from
// (Requete_BdD), the table-access engine (CDatabase_48F, CTable_48F and its
// observer hooks), StringArray and the trace hook Vantorel_SetTraceSink.
//
// With VANTOREL_HEADER_ONLY defined it brings in instead the same lookup
// classes compiled by the program over the C interface (VantorelClasses.h),
// for a program built with another compiler or standard library.
#ifndef VANTOREL_INCLUDE_VANTOREL_H_
#define VANTOREL_INCLUDE_VANTOREL_H_

#if defined(VANTOREL_HEADER_ONLY)
#include "VantorelClasses.h"
#else

#include "KelBD48F.h"
#include "Requete_BdD.h"
#include "VantorelApi.h"

// Vehicle identification
#include "BdD_Bureau.h"
#include "BdD_CodeAssocieVIN.h"
#include "BdD_CodeIma.h"
#include "BdD_FindIDX.h"
#include "BdD_Fournisseur.h"
#include "BdD_IntName.h"

// ECU software download
#include "BdD_Compatibilite.h"
#include "BdD_Dependance.h"
#include "BdD_DescripTchgt.h"
#include "BdD_TypeTchgt.h"

// Fault reading and menus
#include "BdD_Famille.h"
#include "BdD_JDD.h"
#include "BdD_LectDefCompatibility.h"
#include "BdD_MenuLectDef.h"
#include "BdD_Menu_Lock.h"
#include "BdD_SatelliteECU.h"

// Message texts
#include "BdD_CodeErreur.h"
#include "BdD_CodeErreurApplicatif.h"
#include "BdD_CodeErreurFIAT.h"
#include "BdD_CodeErreurMMC.h"
#include "BdD_Dovuza.h"
#include "BdD_LibelleMnemo.h"

// Country, platform and language
#include "BdD_PaysPlt.h"
#include "BdD_PlateFrm.h"

#endif  // VANTOREL_HEADER_ONLY

#endif  // VANTOREL_INCLUDE_VANTOREL_H_
