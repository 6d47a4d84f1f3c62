#pragma once
// "Configurações de Contas": the management accounts and collection types
// of the automatic postings, in the installation's one row of confconta,
// and the company's two accounts of a settlement between cash registers.
// Both rows are altered together and saved in one transaction; the
// confconta row is created by the first alteration where it is missing and
// is never deleted.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QString>

#include <vector>

class TBitBtn;
class TDBEdit;
class TEdit;
class TPageControl;
class TPanel;

class TFormConfConta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfConta(QWidget *parent = nullptr);
    ~TFormConfConta() override;

    // One account or collection-type field of the form.
    struct Campo {
        QString coluna;
        TDBEdit *codigo;
        TBitBtn *botao;
        TEdit *descricao;
    };

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TBitBtn *bbAlterar, *bbGravar;
    std::vector<Campo> Campos;

    TQuery QConfConta, QConf;
    TUpdateSQL UsConfConta, UsConf;
    TDataSource DsConfConta, DsConf;

    // The field of a column (null when the form has none).
    const Campo *CampoDe(const QString &coluna) const;

    void FormShow(TObject *Sender);
    void QConfContaAfterScroll(TDataSet *DataSet);
    void EstadoAlterado(TDataSource *Sender);
    void bbAlterarClick(TObject *Sender);
    void bbGravarClick(TObject *Sender);
};

extern TFormConfConta *FormConfConta;
