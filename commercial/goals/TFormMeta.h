#pragma once
// The goals administration: a goal (description, period, status, days and
// prize) with its targets, one per pair of a group record and an item
// record of the kinds the opener configures (sellers by distribution, the
// company's sellers, sellers by category). Each pair takes at most one
// target, in value, quantity, weight or litres. The screen lists and
// searches only the goals stored with its kinds' labels.

#include "commercial/goals/FormMetaBase.h"

class TFormMeta : public kv::FormMetaBase
{
    Q_OBJECT
public:
    explicit TFormMeta(QWidget *parent = nullptr);
    ~TFormMeta() override;

    TDBEdit *DBEditVlPremio;

    // Configures and starts a newly created screen: the kinds, the captions
    // of the two boxes, the two statements, the goal query opened empty and
    // the group box shown or hidden.
    void Configura(quint8 tipoGrupo, quint8 tipoItem, const QString &condicaoGrupo, bool mostraGrupos);
    bool Configurada() const { return m_configurada; }

    void FormShow(TObject *Sender);
    void QueryMetaAfterScroll(TDataSet *DataSet);

protected:
    void estadoMudou(bool editando) override;
    bool podeNovaMeta() const override { return m_configurada; }
    QString rotuloGrupo() const override;
    QString rotuloItem() const override;
    QString sqlBusca() const override;
    void confereItens() override;
    void gravaItens(int codigo) override;
    void metaExcluida() override;

private:
    void abreListas(const QVariant &codigo);

    quint8 m_tipoGrupo = 0;
    quint8 m_tipoItem = 0;
    bool m_configurada = false;
};

extern TFormMeta *FormMeta;
