#pragma once
// "Salv.Como" of the proposal form: a new, unsaved proposal made from a
// saved one in the form's own datasets, its items priced again by today's
// prices; the user reviews it and saves it as a new proposal.

class TDataSet;

class TServicoCestaPropCopiarProposta
{
public:
    // Refuses a header being edited ("Necessário gravar dados antes de
    // copiar proposta.") and an empty item list ("Necessário buscar proposta
    // de referência para copiar").
    TServicoCestaPropCopiarProposta(TDataSet *cabecalho, TDataSet *itens, int proposta);

    // Inserts the copy into the two datasets; the header stays inserting.
    // Items whose product has no sellable packaging or no stock row of the
    // company are not copied; an item without price gets 0.
    void Executar();

private:
    TDataSet *m_cabecalho;
    TDataSet *m_itens;
    int m_proposta;
};
