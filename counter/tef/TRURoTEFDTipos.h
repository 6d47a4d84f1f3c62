#pragma once
// The kinds of the TEF component: back-end types, message and printer
// operations, printer questions, report kinds and the request and response
// states, with the names the log and the messages show.

#include <QString>

enum TRURoTEFDTipo {
    gpNenhum, gpTefDial, gpTefDisc, gpHiperTef, gpCliSiTef, gpTefGpu, gpVeSPague, gpBanese, gpTefAuttar,
    gpGoodCard, gpFoxWin, gpCliDTEF, gpPetrocard, gpCrediShop, gpTicketCar, gpConvCard, gpCappta, gpPayGo,
    gpPayGoWeb, gpCliSiTefModular, gpTefDirecao, gpTefDialScopeGetcard, gpTefElgin
};

enum TRURoTEFDOperacaoMensagem {
    opmOK, opmYesNo, opmExibirMsgOperador, opmRemoverMsgOperador, opmExibirMsgCliente, opmRemoverMsgCliente,
    opmDestaqueVia
};

enum TRURoTEFDOperacaoECF {
    opeAbreGerencial, opeFechaCupom, opeSubTotalizaCupom, opeFechaGerencial, opeFechaVinculado, opeCancelaCupom,
    opeImprimePagamentos, opePulaLinhas
};

enum TRURoTEFDInfoECF { ineSubTotal, ineEstadoECF, ineTotalAPagar };

enum TRURoTEFDTipoRelatorio { trGerencial, trVinculado };

enum TRURoTEFDReqEstado {
    reqNenhum, reqIniciando, reqCriandoArquivo, reqAguardandoResposta, reqConferindoResposta, reqFinalizada
};

enum TRURoTEFDRespEstado { respNenhum, respAguardandoResposta, respProcessando, respConcluida };

// A message handler answers with the modal results of platform/ui/Forms.h;
// a question counts as consent only with mrYes.

QString NomeTipo(TRURoTEFDTipo v);
QString NomeOperacaoMensagem(TRURoTEFDOperacaoMensagem v);
QString NomeOperacaoECF(TRURoTEFDOperacaoECF v);
QString NomeInfoECF(TRURoTEFDInfoECF v);
QString NomeTipoRelatorio(TRURoTEFDTipoRelatorio v);
