#pragma once
// The simulation screen: the caller sets the base price text, the book and
// the product, runs Simula once and shows it modally; Enter in the base
// price reruns it with the typed value. Nothing is written.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TEdit;
class TLabel;

class TFormPrecoSimulacao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPrecoSimulacao(QWidget *parent = nullptr);
    ~TFormPrecoSimulacao() override;

    TLabel *lbLivro, *lbProduto, *lbDescricao;
    TEdit *EditPrecoBase;
    TDBGrid *DBGrid1;
    TQuery QuerySim;
    TDataSource DsSim;

    qlonglong Livro = 0;
    qlonglong Produto = 0;

    void Simula();
    void EditPrecoBaseKeyPress(TObject *Sender, QChar &Key);
};
