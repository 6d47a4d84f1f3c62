#pragma once
// "Busca Ordem de Produção": the open production orders of the company, with
// their proposals, typed into by column like the proposal search; "Possui
// proposta" lists only the orders that came from a proposal. Double click or
// Enter takes the row; the caller reads CodigoEscolhido (the order).

#include "sales/baskets/TFormCestaPropBusca.h"

class TFormCestaEPBusca : public TFormCestaPropBusca
{
    Q_OBJECT
public:
    explicit TFormCestaEPBusca(QWidget *parent = nullptr);

    TCheckBox *&cbPossuiProposta = cbPendente;

    QString CampoEscolhido() const override { return QStringLiteral("opcod"); }
    QString SQLPesquisa() const override;
};
