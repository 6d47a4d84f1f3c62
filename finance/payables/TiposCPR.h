#pragma once
// The authorisation status of a payable title (cprsta): authorised titles
// have their documents, pending ones wait for approval without them.

#include <QString>

enum TSituacaoCPR { sitAutorizada = 0, sitPendente = 1 };

// 0 'A', 1 'P', anything else ''.
QString SituacaoCPRParaTexto(int situacao);
// 'P' (either case) is pending; 'A', '' and anything else authorised.
int SituacaoCPRDeTexto(const QString &texto);
