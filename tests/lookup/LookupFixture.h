#pragma once

#include "PlantFixture.h"

// Families for the lookup suites: plain, accented, inactive, and descriptions holding the
// characters a search word must match literally.
inline QStringList familyRows()
{
    return {
        "INSERT INTO FAMILIA VALUES (1, 10, 'BOVINO DIANTEIRO', 1)",
        "INSERT INTO FAMILIA VALUES (2, 20, 'BOVINO TRASEIRO', 1)",
        "INSERT INTO FAMILIA VALUES (3, 30, 'SUINO', 1)",
        "INSERT INTO FAMILIA VALUES (4, 40, 'Miúdos bovinos', 0)",
        "INSERT INTO FAMILIA VALUES (5, 50, 'PEITO D''AGUA', 1)",
        "INSERT INTO FAMILIA VALUES (6, 60, '100% MAGRO', 1)",
        "INSERT INTO FAMILIA VALUES (7, 70, '1000 GORDO', 1)",
        "INSERT INTO FAMILIA VALUES (8, 80, 'CORTE A;B', 1)",
        "INSERT INTO FAMILIA VALUES (9, 90, 'SEBO -- LIMPO', 1)",
        "INSERT INTO FAMILIA VALUES (11, 110, 'OSSO /* C */', 0)",
        "INSERT INTO FAMILIA VALUES (12, 120, 'LINHA' || char(10) || 'DUPLA', 1)",
        "INSERT INTO FAMILIA VALUES (13, 130, 'PATA A_B', 1)",
        "INSERT INTO FAMILIA VALUES (14, 140, 'PATA AXB', 1)",
    };
}

inline const QString familySql = QStringLiteral(
    "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\" FROM NORVA_PCP.FAMILIA ORDER BY CODIGO_FAMILIA");
