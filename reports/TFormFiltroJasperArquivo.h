#pragma once
// The run screen of a custom report: the filters its definition describes,
// the output format and "&Gerar", which runs the report in the local viewer
// with one parameter per filter.

#include "core/TFormBase.h"

#include <memory>

class TCriadorFiltrosJasper;
class TDadosRelatorioJasper;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormFiltroJasperArquivo : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFiltroJasperArquivo(QWidget *parent = nullptr);
    ~TFormFiltroJasperArquivo() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar;
    TToolButton *tbSair;
    TRadioGroup *rgFormato;
    TPanel *Panel2;

    // The definition's file: a bare name lies in the reports' working
    // folder.
    QString ArquivoXML;

    // Reads the definition and builds its filters on Panel2.
    void CriaFiltros();
    void tbGerarClick(TObject *Sender);

    TDadosRelatorioJasper *Definicao() const { return m_definicao.get(); }
    TCriadorFiltrosJasper *Criador() const { return m_criador.get(); }

private:
    std::unique_ptr<TDadosRelatorioJasper> m_definicao;
    std::unique_ptr<TCriadorFiltrosJasper> m_criador;
};

extern TFormFiltroJasperArquivo *FormFiltroJasperArquivo;

namespace kv {

// The custom report of the routine key: its definition written from the
// database, and a new run screen captioned with its name.
void AbreRelatorioArquivo(int codigo, const QString &rotina, const QString &descricao);

} // namespace kv
