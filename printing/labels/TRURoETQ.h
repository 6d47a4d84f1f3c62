#pragma once
// The label printer component: the caller picks the printer model (and so
// the driver of its language), the port and the settings, describes each
// label as items (texts, barcodes, boxes) positioned in a unit of its
// choice, and the component collects the commands in a list and sends the
// whole job as one text through its device transport, on the caller's
// thread. Every call is logged to OnGravarLog and, unless a handler took the
// line, to the file ArqLOG.

#include "printing/labels/TRURoETQClass.h"
#include "platform/util/TRURoComponent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoDevice;

// The component's log event: a handler that sets Tratado keeps the line out
// of the log file.
using TRURoGravarLog = std::function<void(const QString &ALogLine, bool &Tratado)>;

// The command list: an unsorted list of texts that ignores empty ones.
class TRURoETQCmdList
{
public:
    void Add(const QString &comando);
    void Insert(qsizetype posicao, const QString &comando);
    void Clear() { m_itens.clear(); }
    qsizetype Count() const { return m_itens.size(); }
    const QString &operator[](qsizetype i) const { return m_itens.at(i); }
    // Every entry followed by CR LF.
    QString Text() const;

private:
    QStringList m_itens;
};

class TRURoETQ : public TRURoComponent
{
public:
    explicit TRURoETQ(TRURoComponent *AOwner = nullptr);
    ~TRURoETQ() override;

    // Settings held by the driver, forwarded to the current one.
    TRURoETQPaginaCodigo PaginaDeCodigo() const { return m_etq->PaginaDeCodigo; }
    void SetPaginaDeCodigo(TRURoETQPaginaCodigo valor) { m_etq->PaginaDeCodigo = valor; }
    TRURoETQUnidade Unidade() const { return m_etq->Unidade; }
    void SetUnidade(TRURoETQUnidade valor) { m_etq->Unidade = valor; }
    TRURoETQBackFeed BackFeed() const { return m_etq->BackFeed; }
    void SetBackFeed(TRURoETQBackFeed valor) { m_etq->BackFeed = valor; }
    bool LimparMemoria() const { return m_etq->LimparMemoria; }
    void SetLimparMemoria(bool valor) { m_etq->LimparMemoria = valor; }
    int Temperatura() const { return m_etq->Temperatura; }
    void SetTemperatura(int valor) { m_etq->Temperatura = valor; }
    int Velocidade() const { return m_etq->Velocidade; }
    void SetVelocidade(int valor) { m_etq->Velocidade = valor; }
    TRURoETQOrigem Origem() const { return m_etq->Origem; }
    void SetOrigem(TRURoETQOrigem valor) { m_etq->Origem = valor; }
    TRURoETQDPI DPI() const { return m_etq->DPI; }
    void SetDPI(TRURoETQDPI valor) { m_etq->DPI = valor; }
    int Avanco() const { return m_etq->Avanco; }
    void SetAvanco(int valor) { m_etq->Avanco = valor; }
    bool Guilhotina() const { return m_etq->Guilhotina; }
    void SetGuilhotina(bool valor) { m_etq->Guilhotina = valor; }
    TRURoETQDeteccaoEtiqueta DeteccaoEtiqueta() const { return m_etq->DeteccaoEtiqueta; }
    void SetDeteccaoEtiqueta(TRURoETQDeteccaoEtiqueta valor) { m_etq->DeteccaoEtiqueta = valor; }

    TRURoETQModelo Modelo() const { return m_modelo; }
    // Replaces the driver (refused while active); Temperatura, LimparMemoria,
    // Avanco, Unidade, DPI and Velocidade carry over to the new one.
    void SetModelo(TRURoETQModelo valor);

    // Added to the horizontal position of every text, barcode and box.
    int MargemEsquerda = 0;
    TRURoGravarLog OnGravarLog;
    QString ArqLOG;
    // The clock of the log's times (the workstation's unless a test fixes it).
    std::function<QDateTime()> Relogio;

    QString Porta() const;
    void SetPorta(const QString &valor);
    TRURoDevice &Device() const { return *m_device; }
    // The driver of the current model.
    TRURoETQClass &ETQ() const { return *m_etq; }

    bool Ativo() const { return m_ativo; }
    void SetAtivo(bool valor);
    void Ativar();
    void Desativar();

    bool EtiquetaIniciada() const { return m_etiquetaIniciada; }
    bool EtiquetaFinalizada() const { return m_etiquetaFinalizada; }
    const TRURoETQCmdList &ListaCmd() const { return m_listaCmd; }

    void IniciarEtiqueta();
    void FinalizarEtiqueta(int Copias = 1, int AvancoEtq = 0);
    // Builds and sends the job; the command list is empty and the job state
    // reset afterwards, also when it fails.
    void Imprimir(int Copias = 1, int AvancoEtq = 0);

    void ImprimirTexto(TRURoETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical,
                       int Horizontal, const QString &Texto, int SubFonte = 0, bool ImprimirReverso = false);
    void ImprimirTexto(TRURoETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH, int MultiplicadorV,
                       int Vertical, int Horizontal, const QString &Texto, int SubFonte = 0,
                       bool ImprimirReverso = false);
    void ImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras, const QString &LarguraBarraLarga,
                        const QString &LarguraBarraFina, int Vertical, int Horizontal, const QString &Texto,
                        int AlturaCodBarras = 0, TRURoETQBarraExibeCodigo ExibeCodigo = becPadrao);
    void ImprimirBarras(TRURoETQOrientacao Orientacao, const QString &TipoBarras, int LarguraBarraLarga,
                        int LarguraBarraFina, int Vertical, int Horizontal, const QString &Texto,
                        int AlturaCodBarras = 0, TRURoETQBarraExibeCodigo ExibeCodigo = becPadrao);
    void ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                       int EspessuraHorizontal, int Canto = 0);

    // Logs the entry; with `traduzir` its control characters are spelled out.
    void GravarLog(const QString &linha, bool traduzir = false);
    // Someone reads the log: entries are worth composing.
    bool LogAtivo() const { return OnGravarLog || !ArqLOG.isEmpty(); }

private:
    void reiniciarEtiqueta();
    QString converterTexto(const QString &texto) const;
    QDateTime agora() const;

    TRURoETQCmdList m_listaCmd;
    std::unique_ptr<TRURoETQClass> m_etq;
    TRURoDevice *m_device = nullptr;  // owned as a sub-component
    TRURoETQModelo m_modelo = etqNenhum;
    bool m_ativo = false;
    bool m_etiquetaIniciada = false;
    bool m_etiquetaFinalizada = false;
    int m_copias = 1;
    int m_avanco = 0;
};
