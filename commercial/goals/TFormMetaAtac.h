#pragma once
// The wholesale goals and campaigns: a goal of one of four types (company by
// seller, seller by distribution, seller by category, seller in every
// company) whose item rows carry three targets, sales value, product
// positivation and customer positivation, each with its kind (value or
// percentage) and prize. Beside them, the sales analysis of the selected
// row's seller over the invoiced lines, to set targets against the past.

#include "commercial/goals/FormMetaBase.h"

#include <memory>
#include <vector>

class TComboBox;
class TGridCustomizado;
class TLabel;

class TFormMetaAtac : public kv::FormMetaBase
{
    Q_OBJECT
public:
    explicit TFormMetaAtac(QWidget *parent = nullptr);
    ~TFormMetaAtac() override;

    TComboBox *cbTipo;
    TGroupBox *GroupBoxAnalise;
    TLabel *LabelAnalise;
    TDBGrid *DBGridAnalise;
    TLabel *LabelTipos;

    TQuery QueryAnalise;
    TDataSource DsAnalise;

    // The type in effect: the one the goal shown was loaded or inserted with.
    int TipoEmVigor() const { return m_tipo; }
    // A picker holds a date unless it stands on its empty value.
    static bool TemData(const TDateTimePicker *picker);

    void FormShow(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void DTPFimChange(TObject *Sender);
    void QueryMetaAfterScroll(TDataSet *DataSet);
    // The sales analysis of the selected item row; closed while a picker
    // holds no date or the list is empty.
    void AtualizaAnalise();

protected:
    void estadoMudou(bool editando) override;
    void grupoMudou() override { AtualizaAnalise(); }
    void itensPercorridos() override { AtualizaAnalise(); }
    QDate inicioNovaMeta(const QDate &hoje) const override;
    QString rotuloGrupo() const override;
    QString rotuloItem() const override;
    QString sqlBusca() const override;
    void confereItens() override;
    void gravaItens(int codigo) override;

private:
    int m_tipo = 0;
    bool m_abrindo = false;
    std::vector<std::unique_ptr<TGridCustomizado>> m_grades;
};

extern TFormMetaAtac *FormMetaAtac;
