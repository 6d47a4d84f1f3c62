#pragma once
// Field kinds: how a value is written to an element's text and read back.

enum TRURoFormatoCampo {
    fcTexto,            // 0
    fcInteiro,          // 1
    fcInteiro64,        // 2
    fcData,             // 3  yyyy-mm-dd
    fcDataHora,         // 4  yyyy-mm-ddThh:nn:ss
    fcDigitos,          // 5
    fcDecimal1,         // 6  read only
    fcDecimal2,         // 7
    fcDecimal3,         // 8
    fcDecimal4,         // 9
    fcDecimal5,         // 10
    fcDecimal6,         // 11
    fcDecimal7,         // 12
    fcDecimal8,         // 13
    fcDecimal10,        // 14
    fcHora,             // 15 hh:nn:ss
    fcDataNumerica,     // 16 yyyymmdd
    fcHoraNumerica,     // 17 hhnnss
    fcDataBR,           // 18 dd/mm/yyyy
    fcDataHoraNumerica, // 19 yyyymmddhhnnss
    fcLogico,           // 20 true / false
    fcTextoLiteral,     // 21 not trimmed
    fcNumeroTexto,      // 22 zero-filled text
    fcDataUS,           // 23 mm/dd/yyyy, read only
    fcLogicoTexto,      // 24
    fcDataBRNumerica    // 25 ddmmyyyy, read only
};
