#pragma once
// "Histórico do Documento": for one document, the titles it belongs to, the
// stages of the history of their documents and, for the chosen stage, the
// documents as they were before it and after it. A stage where several
// documents were written at once is a renegotiation: before it stand the
// documents it renegotiated, after it the new ones.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TToolBar;
class TToolButton;

class TFormHistDoc : public TFormBase
{
    Q_OBJECT
public:
    TFormHistDoc(QWidget *parent, int documento);
    ~TFormHistDoc() override;

    int Documento;
    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TQuery QueryTitulos, QueryEtapas, QueryAntes, QueryDepois;
    TDataSource DsTitulos, DsEtapas, DsAntes, DsDepois;
    TDBGrid *GridTitulos, *GridEtapas, *GridAntes, *GridDepois;

    void FormShow(TObject *Sender);
    void QueryTitulosAfterScroll(TDataSet *DataSet);
    void QueryEtapasAfterScroll(TDataSet *DataSet);
};

extern TFormHistDoc *FormHistDoc;

namespace kv {

// Shows the history of the document modally (what AbreHistoricoDocumento
// opens once the program sets its hook).
void MostraFormHistDoc(int documento);

} // namespace kv
