#pragma once
// "Busca Proposta": the proposals, newest first, typed into by column, with
// the filters "Minhas propostas", "Pendente", basket and customer. Double
// click or Enter takes the row; the caller reads CodigoEscolhido.

#include "core/FormBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TEdit;

class TFormCestaPropBusca : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormCestaPropBusca(QWidget *parent = nullptr);
    ~TFormCestaPropBusca() override;

    TPanel *PanelFiltros;
    TCheckBox *cbMinhas;
    TCheckBox *cbPendente;
    TEdit *EditCesta;
    TBitBtn *bbCesta;
    TEdit *EditCestaDes;
    TEdit *EditCli;
    TBitBtn *bbCli;
    TEdit *EditCliDes;
    TBitBtn *bbFechar;

    TQuery QueryBusca;
    TDataSource DsBusca;

    bool Escolhido = false;
    int CodigoEscolhido() const;
    // The column of the row's code handed back.
    virtual QString CampoEscolhido() const { return QStringLiteral("cbpropcod"); }

    TQuery &Consulta() override { return QueryBusca; }

    // The statement with the ticked filters; ":0" is the pattern.
    virtual QString SQLPesquisa() const;
    void Pesquisar(const QString &padrao);
    // Re-targets the statement in the query at the column.
    void AlteraSQL(int coluna);
    // By-code (1) and search (2) statements of the two filter fields.
    static QString SQLBusca(TObject *controle, int tipo, TFormCestaPropBusca *dono);

    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

    static bool ColunaTexto;

private:
    void abre(const QString &padrao);
    int codigoFiltro(TEdit *edit) const;
    int m_colunaSQL = 0;
    TCriadorLookup *m_lookupCesta = nullptr;
    TCriadorLookup *m_lookupCli = nullptr;
};
