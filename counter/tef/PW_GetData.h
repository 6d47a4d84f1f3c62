/* The data-request record the PayGo Web client library fills in
 * PW_iExecTransac: the fields the component reads, in record order, packed,
 * and the whole record padded to the 12500 bytes each one occupies in the
 * array. Texts end with a NUL within their size. Plain C, so the library
 * stand-in of the tests is built from the same layout. */
#pragma once

#include <stdint.h>

#pragma pack(push, 1)
typedef struct {
    uint16_t wIdentificador;
    uint8_t bTipoDeDado;
    char szPrompt[84];
    uint8_t bNumOpcoesMenu;
    char vszTextoMenu[40][41];
    char vszValorMenu[40][256];
    char szMascaraDeCaptura[41];
    uint8_t bTiposEntradaPermitidos;
    uint8_t bTamanhoMinimo;
    uint8_t bTamanhoMaximo;
    uint32_t ulValorMinimo;
    uint32_t ulValorMaximo;
    uint8_t bOcultarDadosDigitados;
    uint8_t bValidacaoDado;
    uint8_t bAceitaNulo;
    char szValorInicial[41];
    uint8_t bTeclasDeAtalho;
    char szMsgValidacao[84];
    char szMsgConfirmacao[84];
    char szMsgDadoMaior[84];
    char szMsgDadoMenor[84];
    uint8_t bCapturarDataVencCartao;
    uint32_t ulTipoEntradaCartao;
    uint8_t bItemInicial;
    uint8_t bNumeroCapturas;
    char szMsgPrevia[84];
    uint8_t bTipoEntradaCodigoBarras;
    uint8_t bOmiteMsgAlerta;
    uint8_t bIniciaPelaEsquerda;
    uint8_t bNotificarCancelamento;
    uint8_t bAlinhaPelaDireita;
    char reservado[3];
} PW_GetData;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(PW_GetData) == 12500, "PW_GetData");
#else
_Static_assert(sizeof(PW_GetData) == 12500, "PW_GetData");
#endif
